#include "WexaCore/Stage/Gizmo.h"

#include "WexaCore/Stage/StageScene.h"

QString Gizmo::Handle::name() const
{
    return QStringLiteral("gizmo-") + GizmoHandles::text(handle);
}

Gizmo::Group Gizmo::Handle::group() const
{
    return GizmoHandles::isTurn(handle) ? Group::rotate : Group::move;
}

void Gizmo::applyTool(std::optional<StageTool> tool)
{
    shown = tool.has_value();
    moveShown = tool == StageTool::move;
    rotateShown = tool == StageTool::rotate;
}

bool Gizmo::isShown(const Handle &handle) const
{
    return shown && (handle.group() == Group::move ? moveShown : rotateShown);
}

Mat4 Gizmo::handleToModel(const Handle &handle) const
{
    return Mat4::translation(position) * handle.transform;
}

std::optional<GizmoHandle> Gizmo::hit(const Ray &modelRay) const
{
    std::optional<GizmoHandle> nearest;
    double nearestT = 0;
    for (const Handle &handle : handles) {
        if (!isShown(handle) || !handle.shape)
            continue;
        // The ray taken into the shape's frame keeps its parameter t, so hits on different
        // handles compare by distance along the one ray.
        const std::optional<Mat4> toShape = handleToModel(handle).inverted();
        if (!toShape)
            continue;
        const Ray local {toShape->map(modelRay.origin), toShape->mapVector(modelRay.direction)};
        const std::vector<float> &p = handle.shape->positions();
        for (size_t i = 0; i + 8 < p.size(); i += 9) {
            const std::optional<Ray::TriangleHit> found = local.hit({p[i], p[i + 1], p[i + 2]},
                {p[i + 3], p[i + 4], p[i + 5]}, {p[i + 6], p[i + 7], p[i + 8]});
            if (found && (!nearest || found->t < nearestT)) {
                nearest = handle.handle;
                nearestT = found->t;
            }
        }
    }
    return nearest;
}

Box Gizmo::bounds() const
{
    Box box;
    for (const Handle &handle : handles) {
        if (!isShown(handle) || !handle.shape)
            continue;
        Box own;
        own.include(Vec3::of(handle.shape->min()));
        own.include(Vec3::of(handle.shape->max()));
        const Mat4 toScene = StageScene::world() * handleToModel(handle);
        for (const Vec3 &corner : own.corners())
            box.include(toScene.map(corner));
    }
    return box;
}
