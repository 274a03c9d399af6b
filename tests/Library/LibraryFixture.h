#pragma once

// Builds small library folders on disk for the library tests.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace LibraryFixture {

// Writes each relative path under root as a file (folders made as needed); returns false when
// one cannot be written.
inline bool make(const QString &root, const QStringList &relative,
    const QByteArray &content = QByteArray("cube(1);\n"))
{
    for (const QString &path : relative) {
        const QString full = root + QLatin1Char('/') + path;
        if (!QDir().mkpath(QFileInfo(full).path()))
            return false;
        QFile file(full);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return false;
    }
    return true;
}

// Each path prefixed with root and "/".
inline QStringList under(const QString &root, const QStringList &relative)
{
    QStringList result;
    for (const QString &path : relative)
        result.append(root + QLatin1Char('/') + path);
    return result;
}

inline QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace LibraryFixture
