#pragma once

#include "WexaCore/Stage/StageScene.h"

#include <QImage>

// Our own software z-buffer rasterizer for the stage's pictures: the part through the scene's
// camera (ViewProjection, as the stage draws it) with its colour elements and the stage's
// lights, then the plate's border and the footprint outline as lines; the grids are hidden and
// never drawn. 4× multisampled (2 × 2 samples a pixel) and transparent wherever nothing is drawn.
// Headless and deterministic: the same scene gives the same pixels on any thread and however
// many threads draw its tiles. Safe to call from several threads at once.
namespace SceneRaster {

inline constexpr int maxSide = 4096;

// A side × side premultiplied ARGB picture; a null image for a side outside 1 to maxSide or
// when the picture's memory cannot be had.
QImage draw(const StageScene &scene, int side);

} // namespace SceneRaster
