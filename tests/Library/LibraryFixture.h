#pragma once

// Builds small library folders on disk for the library tests.

#include "TestFiles.h"

#include "WexaCore/Support/ModelError.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace LibraryFixture {

// Writes each relative path under root as a file (folders made as needed); returns false when
// one cannot be written.
inline bool make(const QString &root, const QStringList &relative,
    const QByteArray &content = QByteArray("cube(1);\n"))
{
    for (const QString &path : relative) {
        if (!TestFiles::write(root + QLatin1Char('/') + path, content))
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

// The sentence of the refusal the action throws; "(no refusal)" when it throws none, and empty
// when it fails in another way.
inline QString refusal(const std::function<void()> &action)
{
    try {
        action();
    } catch (const ModelError &error) {
        return error.kind() == ModelError::Case::refused ? error.message() : QString();
    }
    return QStringLiteral("(no refusal)");
}

} // namespace LibraryFixture
