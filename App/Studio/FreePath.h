#pragma once

#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/PerceivedText.h"

#include <QFileInfo>
#include <QString>

// A file name in a folder that names no file yet: the stem and extension, else the stem with
// "-2", "-3" and so on before the extension, so an export never replaces a file the user has.
// A stem too long for the counter and extension to fit a name AtomicFile can write (its
// temporary file's name within the 255 bytes of a name) is cut, between whole characters.
namespace FreePath {

inline QString in(const QString &folder, const QString &stem, const QString &extension)
{
    const auto candidate = [&](const QString &suffix) {
        const QString tail = suffix + QLatin1Char('.') + extension;
        const QString head
            = PerceivedText::leftBytes(stem, AtomicFile::longestName - tail.toUtf8().size());
        return folder + QLatin1Char('/') + head + tail;
    };
    QString path = candidate({});
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = candidate(QLatin1Char('-') + QString::number(n));
    return path;
}

} // namespace FreePath
