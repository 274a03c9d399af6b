#include "WexaCore/Stage/MeshScene.h"

#include "WexaCore/Stage/NamedView.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace {

using Point = std::array<float, 3>;

// The four edges of a rectangle centred on the origin, in the order the border draws them.
std::vector<Point> rectangle(float h, float d)
{
    return {{-h, -d, 0}, {h, -d, 0}, {h, -d, 0}, {h, d, 0}, {h, d, 0}, {-h, d, 0}, {-h, d, 0},
        {-h, -d, 0}};
}

} // namespace

std::vector<MeshScene::ColourGroup> MeshScene::colourGroups(
    const StlMesh &mesh, const std::optional<MeshColours> &colours)
{
    if (!colours || colours->triangleCount() != mesh.triangleCount())
        return {};
    const std::vector<quint16> &script = colours->script();
    const bool scriptColoured = std::any_of(
        script.begin(), script.end(), [](quint16 slot) { return slot != MeshColours::none; });
    if (!colours->hasPaint() && !scriptColoured)
        return {};

    const qsizetype paletteSize = colours->palette().size();
    ColourGroup unassigned;
    std::map<quint16, ColourGroup> bySlot;
    for (qint64 i = 0; i < mesh.triangleCount(); ++i) {
        const quint16 slot = colours->shown(i);
        if (slot != MeshColours::none && slot < paletteSize)
            bySlot[slot].triangles.push_back(quint32(i));
        else
            unassigned.triangles.push_back(quint32(i));
    }
    std::vector<ColourGroup> groups;
    groups.reserve(bySlot.size() + 1);
    if (!unassigned.triangles.empty())
        groups.push_back(std::move(unassigned));
    for (auto &[slot, group] : bySlot) {
        group.colour = colours->palette().at(slot);
        groups.push_back(std::move(group));
    }
    return groups;
}

std::vector<float> MeshScene::flatNormals(const StlMesh &mesh)
{
    const std::vector<float> &p = mesh.positions();
    std::vector<float> normals(p.size());
    for (size_t t = 0; t < p.size(); t += 9) {
        // In doubles: the floats' products overflow for coordinates past about 1e19, and a
        // normal of infinities divided by its infinite length is not a number.
        const Vec3 a {p[t], p[t + 1], p[t + 2]};
        const Vec3 cross = (Vec3 {p[t + 3], p[t + 4], p[t + 5]} - a)
                               .cross(Vec3 {p[t + 6], p[t + 7], p[t + 8]} - a);
        const std::array<float, 3> n = (cross / std::max(cross.length(), 1e-12)).toFloats();
        for (size_t corner = 0; corner < 3; ++corner)
            std::copy(n.begin(), n.end(), normals.begin() + qsizetype(t + corner * 3));
    }
    return normals;
}

StageScene MeshScene::make(std::shared_ptr<const StlMesh> mesh,
    const std::optional<MeshColours> &colours, const std::optional<QList<double>> &bed, bool over,
    const QString &view, const StagePalette &palette)
{
    StageScene scene = pictureScene(std::move(mesh), colours, bed, over, view, palette);
    if (scene.mesh)
        scene.normals = flatNormals(*scene.mesh);
    return scene;
}

StageScene MeshScene::pictureScene(std::shared_ptr<const StlMesh> mesh,
    const std::optional<MeshColours> &colours, const std::optional<QList<double>> &bed, bool over,
    const QString &view, const StagePalette &palette)
{
    StageScene scene;
    scene.partColour = palette.borderStrong;
    scene.plate = plate(bed, palette);
    if (mesh) {
        scene.groups = colourGroups(*mesh, colours);
        const StlMesh::Point &low = mesh->min();
        const StlMesh::Point &high = mesh->max();
        scene.meshOffset = {-(low[0] + high[0]) / 2, -(low[1] + high[1]) / 2, -low[2]};
        if (scene.plate && over)
            scene.outline = outline(*mesh, palette);
        scene.camera = camera(*mesh, view);
    } else {
        scene.camera = camera(Vec3 {}, view);
    }
    scene.mesh = std::move(mesh);
    return scene;
}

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

Camera MeshScene::camera(const StlMesh &mesh, const QString &view, double aspect)
{
    return camera(Vec3::of(mesh.size()), view, aspect);
}

Camera MeshScene::camera(Vec3 size, const QString &view, double aspect)
{
    const Vec3 target {0, size.z / 2, 0};
    // The lens spans the view's height; a tall view's width spans less, tan(half) × aspect.
    double sinHalf = Camera::sin15;
    if (aspect > 0 && aspect < 1) {
        const double tanHalf = std::tan(Camera::fieldOfView / 2 * std::numbers::pi / 180) * aspect;
        sinHalf = tanHalf / std::sqrt(1 + tanHalf * tanHalf);
    }
    const double distance = framedRadius(size) / sinHalf;
    const NamedView named = NamedView::of(view);
    Camera camera;
    camera.target = target;
    camera.position = target + named.direction * distance;
    camera.up = named.up;
    return camera;
}

double MeshScene::framedRadius(Vec3 size)
{
    const double radius = size.length() / 2;
    return (radius <= 1 ? 1 : radius) * 1.05;
}
