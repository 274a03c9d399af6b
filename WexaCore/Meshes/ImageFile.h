#pragma once

#include "WexaCore/Meshes/ToolImage.h"

#include <QByteArray>
#include <QString>

// Pictures for a language model: read from a file or from bytes (JPEG, PNG, TIFF, WebP and the
// other formats of Qt's image plugins; HEIC through libheif), turned upright, decoded straight
// at a size whose longer side is at most maxPixel, and re-encoded as JPEG. Decoding allocates at
// most allocationLimit, so a small file that claims a vast picture is refused, not decoded.
// Every failure throws ModelError (refused) with a sentence naming the file or label. Safe on
// any thread.
namespace ImageFile {

inline constexpr qint64 fileCap = 30'000'000;
inline constexpr int maxPixel = 1400;
inline constexpr double quality = 0.8;
// Megabytes, as QImageReader counts them.
inline constexpr int allocationLimit = 256;

struct Loaded
{
    ToolImage image;
    int width = 0; // the pixel size the picture states, before scaling; 0 when it states none
    int height = 0;
};

Loaded load(const QString &path);
Loaded encode(const QByteArray &bytes, const QString &label);

} // namespace ImageFile
