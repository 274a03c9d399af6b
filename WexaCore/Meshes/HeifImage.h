#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>

#include <optional>

// A small layer over libheif for HEIC and other HEIF pictures, which Qt's image plugins do not
// read; the library is loaded with the first such picture. Each call uses its own decoding
// context; safe on any thread.
namespace HeifImage {

// Whether the bytes start like a HEIF file (an "ftyp" box of a HEIF brand).
bool recognises(QByteArrayView bytes);

struct Decoded
{
    QImage image; // turned as the file says, at most `longest` pixels on its longer side
    QSize stored; // the pixel size the file states for its primary image
};

// Nothing when the bytes cannot be decoded, or the picture is larger than the decoder is
// allowed to allocate for.
std::optional<Decoded> decode(QByteArrayView bytes, int longest);

} // namespace HeifImage
