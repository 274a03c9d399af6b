/*
 * Both paths are cleaned first, so a trailing slash or doubled separator cannot hide a match.
 */
#include "App/Sidebar/TildePath.h"

#include <QDir>

namespace TildePath {

QString shortened(const QString &path, const QString &home)
{
    const QString cleanHome = QDir::cleanPath(home);
    const QString cleanPath = QDir::cleanPath(path);
    // An empty home would otherwise turn every absolute path into "~/…", because each starts with
    // "/".
    if (cleanHome.isEmpty() || cleanHome == QLatin1String("/"))
        return cleanPath;
    if (cleanPath == cleanHome)
        return QStringLiteral("~");
    // The cut keeps the slash: "/home/ann" has 9 characters, so "/home/ann/x" leaves "/x".
    if (cleanPath.startsWith(cleanHome + QLatin1Char('/')))
        return QLatin1Char('~') + cleanPath.mid(cleanHome.size());
    return cleanPath;
}

} // namespace TildePath
