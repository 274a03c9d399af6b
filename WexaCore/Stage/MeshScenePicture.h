#pragma once

#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Stage/StageScene.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The stage's offscreen pictures: a scene drawn by our own rasterizer (SceneRaster) into PNG
// bytes with a transparent background. Thread-safe and headless; meant to run off the main
// thread (OffThread::run), since a large mesh takes a while.
namespace MeshScenePicture {

// The side of a build's thumbnail and of the agent's preview, in pixels.
inline constexpr int thumbnailSide = 320;
inline constexpr int previewSide = 1024;

// A PNG of size × size pixels through the scene's camera; nothing when the size is outside 1 to
// SceneRaster::maxSide or the picture cannot be drawn or encoded. Never throws.
std::optional<QByteArray> render(const StageScene &scene, int size);

// A build's thumbnail: the iso view of the part alone, no bed. Nothing for no mesh.
std::optional<QByteArray> thumbnail(
    std::shared_ptr<const StlMesh> mesh, const std::optional<MeshColours> &colours);

// The agent's preview: the requested view of the part on the given bed (width, depth, height in
// millimetres; none or an unusable one draws no bed). Nothing for no mesh.
std::optional<QByteArray> preview(std::shared_ptr<const StlMesh> mesh,
    const std::optional<MeshColours> &colours, const std::optional<QList<double>> &bed,
    const QString &view);

} // namespace MeshScenePicture
