#include "WexaCore/Stage/MeshScene.h"

#include <algorithm>

namespace {

using Point = std::array<float, 3>;

// The four edges of a rectangle centred on the origin, in the order the border draws them.
std::vector<Point> rectangle(float h, float d)
{
    return {{-h, -d, 0}, {h, -d, 0}, {h, -d, 0}, {h, d, 0}, {h, d, 0}, {-h, d, 0}, {-h, d, 0},
        {-h, -d, 0}};
}

} // namespace

std::optional<StageScene::Plate> MeshScene::plate(
    const std::optional<QList<double>> &bed, const StagePalette &palette)
{
    // "Not greater than 0" also refuses a side that is not a number.
    if (!bed || bed->size() < 2 || !(bed->at(0) > 0) || !(bed->at(1) > 0))
        return std::nullopt;
    const double width = bed->at(0);
    const double depth = bed->at(1);
    // The half sizes and the walk along the lines are in floats, as the lines are drawn.
    const float h = float(width / 2);
    const float d = float(depth / 2);
    // Lines closer than this to an edge are left to the border.
    constexpr float edgeGap = 0.001f;

    StageScene::Plate plate;
    for (const double spacing : gridSpacings) {
        if (spacing > std::min(width, depth))
            break;
        // A grid too fine for its bed would take a great deal of memory, and on a vast bed the
        // float walk would stop advancing; the stage never shows such a grid at any zoom.
        if ((width + depth) / spacing > maxGridLines)
            continue;
        const float step = float(spacing);
        StageScene::Grid grid;
        grid.spacing = spacing;
        grid.lines.colour = palette.borderSubtle;
        for (float x = step - h; x < h - edgeGap; x += step) {
            grid.lines.points.push_back({x, -d, 0});
            grid.lines.points.push_back({x, d, 0});
        }
        for (float y = step - d; y < d - edgeGap; y += step) {
            grid.lines.points.push_back({-h, y, 0});
            grid.lines.points.push_back({h, y, 0});
        }
        plate.grids.push_back(std::move(grid));
    }
    plate.border = {rectangle(h, d), palette.borderStrong};
    return plate;
}

SceneLines MeshScene::outline(const StlMesh &mesh, const StagePalette &palette)
{
    const StlMesh::Point size = mesh.size();
    return {rectangle(float(size[0] / 2), float(size[1] / 2)), palette.danger};
}
