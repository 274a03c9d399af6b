#include "WexaCore/Meshes/HeifImage.h"

#include "WexaCore/Meshes/PictureSize.h"

#include <libheif/heif.h>

#include <QLibrary>

#include <memory>
#include <type_traits>

namespace {

// The decoder refuses pictures wider or taller than this before allocating for them.
constexpr int maxSide = 16384;
// Nor does it decode more pixels than this, so a small file cannot claim a vast picture.
constexpr qint64 maxPixels = 64'000'000;

// libheif and the codecs it loads take about 4 MB of memory, and most sessions never see a
// HEIF picture: the library is loaded with the first one, and its calls are looked up then.
struct Library
{
    decltype(&heif_context_alloc) contextAlloc = nullptr;
    decltype(&heif_context_free) contextFree = nullptr;
    decltype(&heif_context_set_maximum_image_size_limit) setMaximumSize = nullptr;
    decltype(&heif_context_read_from_memory_without_copy) readFromMemory = nullptr;
    decltype(&heif_context_get_primary_image_handle) primaryHandle = nullptr;
    decltype(&heif_image_handle_get_ispe_width) ispeWidth = nullptr;
    decltype(&heif_image_handle_get_ispe_height) ispeHeight = nullptr;
    decltype(&heif_image_handle_get_width) handleWidth = nullptr;
    decltype(&heif_image_handle_get_height) handleHeight = nullptr;
    decltype(&heif_image_handle_release) handleRelease = nullptr;
    decltype(&heif_decode_image) decodeImage = nullptr;
    decltype(&heif_image_get_plane_readonly) planeReadonly = nullptr;
    decltype(&heif_image_get_width) imageWidth = nullptr;
    decltype(&heif_image_get_height) imageHeight = nullptr;
    decltype(&heif_image_release) imageRelease = nullptr;
    bool loaded = false;
};

// Loaded once, by whichever thread asks first; none of its calls when it cannot be loaded.
const Library &library()
{
    static const Library api = [] {
        Library calls;
        QLibrary heif(QStringLiteral("heif"), 1);
        if (!heif.load())
            return calls;
        bool all = true;
        const auto resolve = [&heif, &all](auto &call, const char *name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(heif.resolve(name));
            all = all && call;
        };
        resolve(calls.contextAlloc, "heif_context_alloc");
        resolve(calls.contextFree, "heif_context_free");
        resolve(calls.setMaximumSize, "heif_context_set_maximum_image_size_limit");
        resolve(calls.readFromMemory, "heif_context_read_from_memory_without_copy");
        resolve(calls.primaryHandle, "heif_context_get_primary_image_handle");
        resolve(calls.ispeWidth, "heif_image_handle_get_ispe_width");
        resolve(calls.ispeHeight, "heif_image_handle_get_ispe_height");
        resolve(calls.handleWidth, "heif_image_handle_get_width");
        resolve(calls.handleHeight, "heif_image_handle_get_height");
        resolve(calls.handleRelease, "heif_image_handle_release");
        resolve(calls.decodeImage, "heif_decode_image");
        resolve(calls.planeReadonly, "heif_image_get_plane_readonly");
        resolve(calls.imageWidth, "heif_image_get_width");
        resolve(calls.imageHeight, "heif_image_get_height");
        resolve(calls.imageRelease, "heif_image_release");
        calls.loaded = all;
        return calls;
    }();
    return api;
}

struct FreeContext
{
    void operator()(heif_context *context) const { library().contextFree(context); }
};
struct ReleaseHandle
{
    void operator()(const heif_image_handle *handle) const { library().handleRelease(handle); }
};
struct ReleaseImage
{
    void operator()(const heif_image *image) const { library().imageRelease(image); }
};

using Context = std::unique_ptr<heif_context, FreeContext>;
using Handle = std::unique_ptr<heif_image_handle, ReleaseHandle>;
using Image = std::unique_ptr<heif_image, ReleaseImage>;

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
    const Library &heif = library();
    if (!heif.loaded)
        return std::nullopt;
    Context context(heif.contextAlloc());
    if (!context)
        return std::nullopt;
    heif.setMaximumSize(context.get(), maxSide);
    if (heif.readFromMemory(context.get(), bytes.data(), size_t(bytes.size()), nullptr).code
        != heif_error_Ok)
        return std::nullopt;
    heif_image_handle *rawHandle = nullptr;
    if (heif.primaryHandle(context.get(), &rawHandle).code != heif_error_Ok)
        return std::nullopt;
    const Handle handle(rawHandle);
    const QSize stored(heif.ispeWidth(handle.get()), heif.ispeHeight(handle.get()));
    const int width = heif.handleWidth(handle.get());
    const int height = heif.handleHeight(handle.get());
    if (width <= 0 || height <= 0 || qint64(width) * height > maxPixels)
        return std::nullopt;
    heif_image *rawImage = nullptr;
    if (heif.decodeImage(
                handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr)
            .code
        != heif_error_Ok)
        return std::nullopt;
    Image image(rawImage);
    int stride = 0;
    const uint8_t *pixels = heif.planeReadonly(image.get(), heif_channel_interleaved, &stride);
    const int decodedWidth = heif.imageWidth(image.get(), heif_channel_interleaved);
    const int decodedHeight = heif.imageHeight(image.get(), heif_channel_interleaved);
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
