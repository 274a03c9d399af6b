/*
 * Turns a scene into PNG bytes held in memory: thumbnail() and preview() build a scene without
 * normals and pass it to render(), which rasterizes and then encodes it.
 */
#include "WexaCore/Stage/MeshScenePicture.h"

#include "WexaCore/Stage/MeshScene.h"
#include "WexaCore/Stage/SceneRaster.h"

#include <QBuffer>

#include <new>

std::optional<QByteArray> MeshScenePicture::render(const StageScene &scene, int size)
{
    try {
        const QImage image = SceneRaster::draw(scene, size);
        // The raster answers with a null image for a side out of range or when the pixels cannot
        // be allocated.
        if (image.isNull())
            return std::nullopt;
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
            return std::nullopt;
        return png;
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

std::optional<QByteArray> MeshScenePicture::thumbnail(
    std::shared_ptr<const StlMesh> mesh, const std::optional<MeshColours> &colours)
{
    // pictureScene() accepts a null mesh and would give a picture without a part, so it is refused
    // here.
    if (!mesh)
        return std::nullopt;
    return render(MeshScene::pictureScene(
                      std::move(mesh), colours, std::nullopt, false, QStringLiteral("iso")),
        thumbnailSide);
}

std::optional<QByteArray> MeshScenePicture::preview(std::shared_ptr<const StlMesh> mesh,
    const std::optional<MeshColours> &colours, const std::optional<QList<double>> &bed,
    const QString &view)
{
    if (!mesh)
        return std::nullopt;
    return render(MeshScene::pictureScene(std::move(mesh), colours, bed, false, view), previewSide);
}
