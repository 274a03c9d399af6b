#pragma once

#include <QFileInfo>
#include <QString>

// A file name in a folder that names no file yet: the stem and extension, else the stem with
// "-2", "-3" and so on before the extension, so an export never replaces a file the user has.
namespace FreePath {

inline QString in(const QString &folder, const QString &stem, const QString &extension)
{
    const auto candidate = [&](const QString &suffix) {
        return folder + QLatin1Char('/') + stem + suffix + QLatin1Char('.') + extension;
    };
    QString path = candidate({});
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = candidate(QLatin1Char('-') + QString::number(n));
    return path;
}

} // namespace FreePath
