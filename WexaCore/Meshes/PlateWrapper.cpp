#include "WexaCore/Meshes/PlateWrapper.h"

#include "WexaCore/Meshes/MultiPlate.h"
#include "WexaCore/Support/FileError.h"

#include <QDir>
#include <QFile>

namespace {

// A new hidden file beside the script, of the wrapper's shape with a random part before ".scad".
void writeBeside(QTemporaryFile &file, const QString &script, qint64 plate, const QByteArray &bytes)
{
    QString pattern = MultiPlate::wrapperURL(script, plate);
    pattern.insert(pattern.size() - 5, QStringLiteral("-XXXXXX"));
    file.setFileTemplate(pattern);
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) {
        throw FileError(QStringLiteral("Cannot write the plate script beside “%1”. %2.")
                            .arg(QDir::toNativeSeparators(script), file.errorString()));
    }
    file.close();
}

} // namespace

PlateWrapper::PlateWrapper(const QString &script, qint64 plate, const QStringList &assignments)
{
    // OpenSCAD adds its defines to the end of every file it reads, and a used file keeps its own
    // variables, so values too long to be defines are added to the end of a copy the wrapper uses.
    if (!assignments.isEmpty()) {
        QFile original(script);
        if (!original.open(QIODevice::ReadOnly)) {
            throw FileError(QStringLiteral("Cannot read “%1” for its plate. %2.")
                                .arg(QDir::toNativeSeparators(script), original.errorString()));
        }
        QByteArray text = original.readAll();
        text += '\n';
        for (const QString &assignment : assignments)
            text += assignment.toUtf8() + ";\n";
        writeBeside(m_copy, script, plate, text);
    }
    const QString used = assignments.isEmpty() ? QString() : m_copy.fileName();
    writeBeside(m_file, script, plate, MultiPlate::wrapper(script, plate, used).toUtf8());
}
