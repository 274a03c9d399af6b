#include "HeifImage.h"

#include "PictureSize.h"

#include <libheif/heif.h>

#include <memory>

namespace {

// The decoder refuses pictures wider or taller than this before allocating for them.
constexpr int maxSide = 16384;
// Nor does it decode more pixels than this, so a small file cannot claim a vast picture.
constexpr qint64 maxPixels = 64'000'000;

template <typename T, void (*Free)(const T *)> struct Releaser
{
    void operator()(T *p) const { Free(p); }
};

void freeContext(const heif_context *c)
{
    heif_context_free(const_cast<heif_context *>(c));
}

using Context = std::unique_ptr<heif_context, Releaser<heif_context, freeContext>>;
using Handle
    = std::unique_ptr<heif_image_handle, Releaser<heif_image_handle, heif_image_handle_release>>;
using Image = std::unique_ptr<heif_image, Releaser<heif_image, heif_image_release>>;

} // namespace

namespace HeifImage {

bool recognises(QByteArrayView bytes)
{
    if (bytes.size() < 12 || bytes.sliced(4, 4) != QByteArrayView("ftyp"))
        return false;
    const QByteArrayView brand = bytes.sliced(8, 4);
    for (const char *known : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"}) {
        if (brand == QByteArrayView(known))
            return true;
    }
    return false;
}

std::optional<Decoded> decode(QByteArrayView bytes, int longest)
{
    Context context(heif_context_alloc());
    if (!context)
        return std::nullopt;
    heif_context_set_maximum_image_size_limit(context.get(), maxSide);
    if (heif_context_read_from_memory_without_copy(
            context.get(), bytes.data(), size_t(bytes.size()), nullptr)
            .code
        != heif_error_Ok)
        return std::nullopt;
    heif_image_handle *rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return std::nullopt;
    const Handle handle(rawHandle);
    const QSize stored(heif_image_handle_get_ispe_width(handle.get()),
        heif_image_handle_get_ispe_height(handle.get()));
    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0 || qint64(width) * height > maxPixels)
        return std::nullopt;
    heif_image *rawImage = nullptr;
    if (heif_decode_image(
            handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr)
            .code
        != heif_error_Ok)
        return std::nullopt;
    Image image(rawImage);
    int stride = 0;
    const uint8_t *pixels
        = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int decodedWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int decodedHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || decodedWidth <= 0 || decodedHeight <= 0)
        return std::nullopt;
    QImage full(pixels, decodedWidth, decodedHeight, stride, QImage::Format_RGB888);
    QImage result = std::max(decodedWidth, decodedHeight) > longest
        ? full.scaled(PictureSize::fitted(full.size(), longest), Qt::IgnoreAspectRatio,
            Qt::SmoothTransformation)
        : full.copy();
    if (result.isNull())
        return std::nullopt;
    return Decoded {std::move(result), stored};
}

} // namespace HeifImage
