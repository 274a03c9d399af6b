#include "WexaCore/Scripts/SideFile.h"

#include <QDir>
#include <QFileInfo>

namespace SideFile {

QString besideScript(const QString &scriptPath, const QString &extension)
{
    const QFileInfo script(scriptPath);
    QString name = script.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts a hidden name, not an extension.
    if (dot > 0)
        name.truncate(dot);
    return QDir(script.path()).filePath(name + QLatin1Char('.') + extension);
}

} // namespace SideFile
