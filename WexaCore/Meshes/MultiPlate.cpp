/*
 * Turns a schema's plate numbers into the names and script text needed to build one plate. The
 * wrapper text takes its call from module(), so both always use the same name. No file is read or
 * written here, and relative paths are resolved against the current directory.
 */
#include "WexaCore/Meshes/MultiPlate.h"

#include "WexaCore/Meshes/PlateWrapperError.h"
#include "WexaCore/Scripts/ScriptSchema.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace MultiPlate {

QList<qint64> plates(const ScriptSchema &schema)
{
    QList<qint64> result = schema.plates;
    // std::unique drops only adjacent repeats, so the sort must come first: 3, 1, 3 becomes 1, 3,
    // 3 and then 1, 3.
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
    // Only the last suffix is dropped: box.v2.scad with plate 3 gives .box.v2-plate-3.scad.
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
    // The file name written into the comment is the end of `path`, so this test covers it too.
    if (unsafe(path) || unsafe(usedPath)) {
        throw PlateWrapperError(
            QStringLiteral("Cannot build a plate of “%1”, because OpenSCAD cannot use a script "
                           "whose path holds “>” or a line break. Rename the file or its folder.")
                .arg(QDir::toNativeSeparators(path)));
    }
    // OpenSCAD's use statement imports modules without drawing the script's top-level objects, so
    // the final call draws the plate.
    return QStringLiteral("// Tolvan: one plate of ") + QFileInfo(script).fileName()
        + QStringLiteral(". Written for a build, deleted after it.\nuse <") + usedPath
        + QStringLiteral(">\n") + module(plate) + QStringLiteral("();\n");
}

QString plateName(const QString &displayName, qint64 plate)
{
    return displayName + QStringLiteral(" plate ") + QString::number(plate);
}

} // namespace MultiPlate
