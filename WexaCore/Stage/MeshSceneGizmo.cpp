#include "WexaCore/Stage/MeshSceneGizmo.h"

#include "WexaCore/Stage/MeshScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

using Point = std::array<double, 3>;

// The pitch and roll rings' radius, as a share of the yaw ring's.
constexpr float innerRing = 0.9f;

void addTriangle(std::vector<float> &out, const Point &a, const Point &b, const Point &c)
{
    for (const Point *corner : {&a, &b, &c}) {
        for (double value : *corner)
            out.push_back(float(value));
    }
}

// The point at step i of n around the Y axis, at that radius and height.
Point around(int i, int n, double radius, double height)
{
    const double angle = 2 * std::numbers::pi * i / n;
    return {radius * std::cos(angle), height, radius * std::sin(angle)};
}

// A closed cylinder (two radii equal) or cone (top radius 0) around Y, facing outward.
void addRound(
    std::vector<float> &out, double bottom, double top, double bottomRadius, double topRadius)
{
    const int n = Gizmo::roundSegments;
    for (int i = 0; i < n; ++i) {
        const Point a = around(i, n, bottomRadius, bottom);
        const Point b = around(i + 1, n, bottomRadius, bottom);
        const Point c = around(i + 1, n, topRadius, top);
        const Point d = around(i, n, topRadius, top);
        addTriangle(out, a, c, b);
        addTriangle(out, {0, bottom, 0}, a, b);
        if (topRadius > 0) {
            addTriangle(out, a, d, c);
            addTriangle(out, {0, top, 0}, c, d);
        }
    }
}

} // namespace

Gizmo MeshSceneGizmo::gizmo(const StlMesh::Point &size)
{
    const double extent = *std::max_element(size.begin(), size.end());
    // NaN is no size either.
    const float e = extent >= 1 ? float(extent) : 1.0f;
    Gizmo gizmo;
    gizmo.length = std::clamp(1.15f * e, 12.0f, 240.0f);
    gizmo.thickness = std::max(0.4f, 0.008f * gizmo.length);
    // The rings keep inside the sphere every named view frames, around the middle of the part's
    // height: the pitch and roll rings stand upright around the pivot at the part's foot and
    // reach below it, the yaw ring lies around the foot. As wide as the arrows are long they ran
    // far off the stage. Never narrower than twice the tube, which keeps a hole in the ring.
    const double framed = MeshScene::framedRadius(Vec3::of(size));
    const double halfHeight = size[2] / 2;
    const double tube = gizmo.thickness;
    const double fits = std::min((framed - halfHeight - tube) / innerRing,
        std::sqrt(framed * framed - halfHeight * halfHeight) - tube);
    gizmo.ringRadius
        = fits >= 2 * tube ? std::min(0.88f * gizmo.length, float(fits)) : 2 * gizmo.thickness;

    const auto arrow = std::make_shared<const StlMesh>(axisArrow(gizmo.length, gizmo.thickness));
    const auto yawRing = std::make_shared<const StlMesh>(ring(gizmo.ringRadius, gizmo.thickness));
    const auto uprightRing
        = std::make_shared<const StlMesh>(ring(innerRing * gizmo.ringRadius, gizmo.thickness));
    const double quarter = std::numbers::pi / 2;
    gizmo.handles = {
        {GizmoHandle::x, Gizmo::red, Mat4::rotationZ(-quarter), arrow},
        {GizmoHandle::y, Gizmo::green, Mat4::identity(), arrow},
        {GizmoHandle::z, Gizmo::blue, Mat4::rotationX(quarter), arrow},
        {GizmoHandle::yaw, Gizmo::blue, Mat4::rotationX(quarter), yawRing},
        {GizmoHandle::pitch, Gizmo::red, Mat4::rotationZ(quarter), uprightRing},
        {GizmoHandle::roll, Gizmo::green, Mat4::identity(), uprightRing},
    };
    return gizmo;
}

StlMesh MeshSceneGizmo::axisArrow(float length, float radius)
{
    const double shaftTop = 0.78 * double(length);
    std::vector<float> positions;
    positions.reserve(size_t(Gizmo::roundSegments) * 6 * 9);
    addRound(positions, 0, shaftTop, radius, radius);
    addRound(positions, shaftTop, length, 3.2 * double(radius), 0);
    return StlMesh(std::move(positions));
}

StlMesh MeshSceneGizmo::ring(float radius, float tube)
{
    const int n = Gizmo::ringSegments;
    const int m = Gizmo::tubeSegments;
    const auto at = [&](int i, int j) {
        const double tubeAngle = 2 * std::numbers::pi * j / m;
        return around(
            i, n, double(radius) + double(tube) * std::cos(tubeAngle), tube * std::sin(tubeAngle));
    };
    std::vector<float> positions;
    positions.reserve(size_t(n) * m * 2 * 9);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            const Point a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            addTriangle(positions, a, d, c);
            addTriangle(positions, a, c, b);
        }
    }
    return StlMesh(std::move(positions));
}

void MeshSceneGizmo::applyPlacement(const Placement &placement, double drop, StageScene &scene)
{
    const auto [x, y, z] = placement.basis();
    scene.part = Mat4::fromColumns(
        Vec3::of(x), Vec3::of(y), Vec3::of(z), {placement.x, placement.y, placement.z - drop});
}
