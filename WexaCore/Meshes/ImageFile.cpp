#include "WexaCore/Meshes/ImageFile.h"

#include "WexaCore/Meshes/HeifImage.h"
#include "WexaCore/Meshes/PictureSize.h"
#include "WexaCore/Support/ModelError.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace ImageFile {

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw ModelError::refused(message);
}

struct Decoded
{
    QImage image;
    QSize stated;
};

// Nothing when the bytes are no image any reader knows; a null image when decoding failed.
std::optional<Decoded> decode(const QByteArray &bytes)
{
    if (HeifImage::recognises(bytes)) {
        std::optional<HeifImage::Decoded> heif = HeifImage::decode(bytes, maxPixel);
        if (!heif)
            return Decoded {};
        return Decoded {std::move(heif->image), heif->stored};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return std::nullopt;
    QImageReader::setAllocationLimit(allocationLimit);
    reader.setAutoTransform(true);
    const QSize stated = reader.size().isValid() ? reader.size() : QSize(0, 0);
    // The stated size is before the orientation tag is applied; the longer side is the same.
    if (stated.width() > 0 && stated.height() > 0)
        reader.setScaledSize(PictureSize::fitted(stated, maxPixel));
    QImage image = reader.read();
    // A reader that cannot scale while decoding hands back the full picture.
    if (!image.isNull() && (image.width() > maxPixel || image.height() > maxPixel))
        image = image.scaled(PictureSize::fitted(image.size(), maxPixel), Qt::IgnoreAspectRatio,
            Qt::SmoothTransformation);
    return Decoded {std::move(image), stated};
}

Loaded prepare(
    const QByteArray &bytes, const QString &label, const QString &path, const QString &notAnImage)
{
    std::optional<Decoded> decoded = decode(bytes);
    if (!decoded)
        refuse(notAnImage);
    if (decoded->image.isNull())
        refuse(label + QStringLiteral(" could not be decoded. Try exporting it again as JPEG."));
    QImage image = std::move(decoded->image);
    if (image.hasAlphaChannel()) {
        // JPEG has no transparency: lay the picture on white, as a viewer shows it.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = std::move(flat);
    }
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    if (!writer.canWrite())
        refuse(QStringLiteral("Could not prepare ") + label + QStringLiteral(" for sending."));
    writer.setQuality(int(quality * 100));
    if (!writer.write(image) || jpeg.isEmpty())
        refuse(QStringLiteral("Could not encode ") + label + QStringLiteral(" as JPEG."));
    return {ToolImage {QStringLiteral("image/jpeg"), QString::fromLatin1(jpeg.toBase64()),
                path.isEmpty() ? label : path},
        decoded->stated.width(), decoded->stated.height()};
}

} // namespace

Loaded load(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qint64 size = info.isFile() ? info.size() : 0;
    if (size <= 0)
        refuse(name + QStringLiteral(" is empty, so there is nothing to look at."));
    if (size > fileCap) {
        refuse(name + QStringLiteral(" is ") + QString::number(size / 1'000'000)
            + QStringLiteral(" MB. Pictures over ") + QString::number(fileCap / 1'000'000)
            + QStringLiteral(" MB are not read."));
    }
    QFile file(path);
    QByteArray bytes;
    // Read one byte past the cap, so a file that grew since it was measured is still refused.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(fileCap + 1);
    if (bytes.isEmpty())
        refuse(name + QStringLiteral(" is empty, so there is nothing to look at."));
    const QString notAnImage
        = name + QStringLiteral(" is not an image Tolvan can read (JPEG, PNG, HEIC, TIFF).");
    if (bytes.size() > fileCap)
        refuse(notAnImage);
    return prepare(bytes, name, info.absoluteFilePath(), notAnImage);
}

Loaded encode(const QByteArray &bytes, const QString &label)
{
    return prepare(bytes, label, {}, label + QStringLiteral(" is not an image Tolvan can read."));
}

} // namespace ImageFile
