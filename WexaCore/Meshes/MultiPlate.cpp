#include "MultiPlate.h"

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

QString wrapper(const QString &script, qint64 plate)
{
    const QString path = QFileInfo(script).absoluteFilePath();
    if (path.contains(QLatin1Char('>')) || path.contains(QLatin1Char('\n'))
        || path.contains(QLatin1Char('\r'))) {
        throw PlateWrapperError(
            QStringLiteral("Cannot build a plate of “%1”, because OpenSCAD cannot use a script "
                           "whose path holds “>” or a line break. Rename the file or its folder.")
                .arg(QDir::toNativeSeparators(path)));
    }
    return QStringLiteral("// Tolvan: one plate of ") + QFileInfo(script).fileName()
        + QStringLiteral(". Written for a build, deleted after it.\nuse <") + path
        + QStringLiteral(">\n") + module(plate) + QStringLiteral("();\n");
}

QString plateName(const QString &displayName, qint64 plate)
{
    return displayName + QStringLiteral(" plate ") + QString::number(plate);
}

} // namespace MultiPlate

PlateWrapper::PlateWrapper(const QString &script, qint64 plate)
{
    const QString text = MultiPlate::wrapper(script, plate);
    QString pattern = MultiPlate::wrapperURL(script, plate);
    pattern.insert(pattern.size() - 5, QStringLiteral("-XXXXXX"));
    m_file.setFileTemplate(pattern);
    const QByteArray bytes = text.toUtf8();
    if (!m_file.open() || m_file.write(bytes) != bytes.size() || !m_file.flush()) {
        throw FileError(QStringLiteral("Cannot write the plate script beside “%1”. %2.")
                            .arg(QDir::toNativeSeparators(script), m_file.errorString()));
    }
    m_file.close();
}
