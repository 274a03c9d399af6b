#pragma once

#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Stage/Camera.h"
#include "WexaCore/Stage/ColourGroup.h"
#include "WexaCore/Stage/SceneLines.h"
#include "WexaCore/Stage/StagePalette.h"
#include "WexaCore/Stage/StageScene.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// Builders of what the 3D stage shows: the scene of one built part, the camera of a named view.
// Stateless; every call builds a fresh value, so any thread may call them.
namespace MeshScene {

// The spacings of the bed's grids in millimetres, finest first.
inline constexpr std::array<double, 11> gridSpacings {
    0.1, 0.25, 0.5, 1, 2, 5, 10, 20, 50, 100, 200};
// A grid of more lines than this is left out: on a bed of 256 mm the finest has about 5,100.
inline constexpr double maxGridLines = 50'000;

// The scene of one built part: the part (drawn in the palette's borderStrong where it has no
// colour) standing centred on the bed, the bed's plate when `bed` (width, depth, height in
// millimetres) is usable, the footprint outline when the plate is there and the part is `over`
// it, and the camera of the named view. A null mesh gives a scene without a part, framed as a
// part of no size.
StageScene make(std::shared_ptr<const StlMesh> mesh, const std::optional<MeshColours> &colours,
    const std::optional<QList<double>> &bed, bool over, const QString &view,
    const StagePalette &palette = {});
// The same scene without its normal buffer, which only the stage view's drawing reads: the
// pictures light each triangle from its corners, and a million triangles' normals take longer
// to write than the picture takes to draw.
StageScene pictureScene(std::shared_ptr<const StlMesh> mesh,
    const std::optional<MeshColours> &colours, const std::optional<QList<double>> &bed, bool over,
    const QString &view, const StagePalette &palette = {});

// The drawn elements of the part: none when there are no colours, they belong to another
// triangle count, or no triangle has a paint or script colour; else first the triangles without
// a colour (a slot past the palette counts as none), then one element per slot in use, in
// ascending slot order.
std::vector<ColourGroup> colourGroups(
    const StlMesh &mesh, const std::optional<MeshColours> &colours);

// Nine floats a triangle: its unit normal (b − a) × (c − a) once per corner, the zero vector for
// a triangle of no area.
std::vector<float> flatNormals(const StlMesh &mesh);

// The plate of a bed given as width, depth (and height, not read) in millimetres: one hidden grid
// per spacing no larger than the smaller side and of at most maxGridLines lines, the lines
// stopping short of the edges, and the border. Nothing for no bed, fewer than two values, or a side
// that is not greater than 0.
std::optional<StageScene::Plate> plate(
    const std::optional<QList<double>> &bed, const StagePalette &palette = {});

// The footprint of the part as built, centred on the bed, in the palette's danger colour.
SceneLines outline(const StlMesh &mesh, const StagePalette &palette = {});

// The camera of a named view (NamedView) for a view `aspect` times as wide as it is high: a
// 30-degree lens aimed at the middle of the untouched part's height over the bed's centre, at the
// distance at which the framed sphere (framedRadius()) fills the narrower of the view's two
// fields: the height of a square or wide view, the width of a tall one, so the whole part is in
// view at any aspect. An aspect that is not greater than 0 counts as square, as the pictures are.
Camera camera(const StlMesh &mesh, const QString &view, double aspect = 1);
// The same for a part whose bounding box has this size (width, depth, height).
Camera camera(Vec3 size, const QString &view, double aspect = 1);
// The radius of the framed sphere, around the aim of every named view's camera: the half-diagonal
// of a bounding box of that size, at least 1 mm, with 5 % to spare.
double framedRadius(Vec3 size);

} // namespace MeshScene
