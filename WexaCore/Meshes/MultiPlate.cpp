#include "WexaCore/Meshes/MultiPlate.h"

#include "WexaCore/Meshes/PlateWrapper.h"
#include "WexaCore/Meshes/PlateWrapperError.h"
#include "WexaCore/Scripts/ScriptSchema.h"
#include "WexaCore/Support/FileError.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace MultiPlate {

QList<qint64> plates(const ScriptSchema &schema)
{
    QList<qint64> result = schema.plates;
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

QString module(qint64 plate)
{
    return QStringLiteral("mw_plate_") + QString::number(plate);
}

QString wrapperURL(const QString &script, qint64 plate)
{
    const QFileInfo info(script);
    return info.absolutePath() + QStringLiteral("/.") + info.completeBaseName()
        + QStringLiteral("-plate-") + QString::number(plate) + QStringLiteral(".scad");
}

QString wrapper(const QString &script, qint64 plate, const QString &used)
{
    const QString path = QFileInfo(script).absoluteFilePath();
    const QString usedPath = used.isEmpty() ? path : QFileInfo(used).absoluteFilePath();
    const auto unsafe = [](const QString &text) {
        return text.contains(QLatin1Char('>')) || text.contains(QLatin1Char('\n'))
            || text.contains(QLatin1Char('\r'));
    };
    if (unsafe(path) || unsafe(usedPath)) {
        throw PlateWrapperError(
            QStringLiteral("Cannot build a plate of “%1”, because OpenSCAD cannot use a script "
                           "whose path holds “>” or a line break. Rename the file or its folder.")
                .arg(QDir::toNativeSeparators(path)));
    }
    return QStringLiteral("// Tolvan: one plate of ") + QFileInfo(script).fileName()
        + QStringLiteral(". Written for a build, deleted after it.\nuse <") + usedPath
        + QStringLiteral(">\n") + module(plate) + QStringLiteral("();\n");
}

QString plateName(const QString &displayName, qint64 plate)
{
    return displayName + QStringLiteral(" plate ") + QString::number(plate);
}

} // namespace MultiPlate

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
