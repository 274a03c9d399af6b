#include "SideFile.h"

#include <QDir>
#include <QFile>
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

std::optional<QString> keepAside(const QString &path)
{
    const QString base = path + QStringLiteral(".unreadable");
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString aside
            = attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        // QFile::rename never replaces an existing file.
        if (QFileInfo(aside).exists() || QFileInfo(aside).isSymLink())
            continue;
        if (!QFile::rename(path, aside))
            return std::nullopt;
        return aside;
    }
    return std::nullopt;
}

} // namespace SideFile
