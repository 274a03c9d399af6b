#include "WexaCore/Stage/GizmoControl.h"

#include "WexaCore/Stage/MeshSceneGizmo.h"

#include <cmath>

namespace {

Mat4 sceneToModel()
{
    return StageScene::world().inverted().value_or(Mat4 {});
}

Placement::Vector vector(Vec3 v)
{
    return {v.x, v.y, v.z};
}

} // namespace

void GizmoControl::setScene(std::optional<StageScene> scene)
{
    m_scene = std::move(scene);
    m_gizmo.reset();
    if (m_scene && m_scene->mesh) {
        m_gizmo = MeshSceneGizmo::gizmo(m_scene->mesh->size());
    }
    applyTool();
    applyPlacement();
}

void GizmoControl::setTool(std::optional<StageTool> tool)
{
    m_tool = tool;
    applyTool();
}

void GizmoControl::setPlacement(const Placement &placement)
{
    m_placement = placement;
    applyPlacement();
}

Vec3 GizmoControl::pivot() const
{
    return pivot(drop());
}

Box GizmoControl::bounds() const
{
    Box box;
    if (m_scene)
        box.include(m_scene->bounds());
    if (m_gizmo)
        box.include(m_gizmo->bounds());
    return box;
}

bool GizmoControl::beginDrag(QPointF point, const ViewProjection &view)
{
    if (m_tool == StageTool::measure || !m_gizmo)
        return false;
    const Ray ray = view.ray(point);
    const Mat4 toModel = sceneToModel();
    const std::optional<GizmoHandle> handle
        = m_gizmo->hit({toModel.map(ray.origin), toModel.mapVector(ray.direction)});
    if (!handle)
        return false;

    Drag drag;
    drag.handle = *handle;
    drag.start = point;
    drag.startPlacement = m_placement;
    drag.centre = pivot();
    const Vec3 axis = GizmoHandles::axis(*handle);
    if (!GizmoHandles::isTurn(*handle)) {
        const std::optional<Vec3> from = view.project(rootPoint(drag.centre));
        const std::optional<Vec3> to = view.project(rootPoint(drag.centre + axis));
        if (!from || !to)
            return false;
        const QPointF onScreen(to->x - from->x, to->y - from->y);
        const double pointsPerMillimetre = std::hypot(onScreen.x(), onScreen.y());
        if (!(pointsPerMillimetre > minimumPointsPerMillimetre))
            return false;
        drag.scale = 1 / pointsPerMillimetre;
        drag.direction = onScreen / pointsPerMillimetre;
    } else {
        const std::optional<Vec3> q = planePoint(drag.centre, axis, point, view);
        if (!q || (*q - drag.centre).length() <= minimumRadius)
            return false;
        drag.axis = axis;
        drag.startVector = *q - drag.centre;
    }
    m_drag = drag;
    return true;
}

std::optional<Placement> GizmoControl::moveDrag(QPointF point, const ViewProjection &view)
{
    if (!m_drag)
        return std::nullopt;
    const Drag &drag = *m_drag;
    double by = 0;
    if (!drag.axis) {
        const QPointF travel = point - drag.start;
        by = drag.scale * (travel.x() * drag.direction.x() + travel.y() * drag.direction.y());
    } else {
        const std::optional<Vec3> q = planePoint(drag.centre, *drag.axis, point, view);
        if (!q || (*q - drag.centre).length() <= minimumRadius)
            return std::nullopt;
        by = Placement::sweep(
            vector(drag.startVector), vector(*q - drag.centre), vector(*drag.axis));
    }
    const Placement next = GizmoHandles::changed(drag.startPlacement, drag.handle, by);
    if (next == m_placement)
        return std::nullopt;
    setPlacement(next);
    return next;
}

std::optional<Placement> GizmoControl::endDrag()
{
    if (!m_drag)
        return std::nullopt;
    const Placement start = m_drag->startPlacement;
    m_drag.reset();
    return start;
}

std::optional<Vec3> GizmoControl::planePoint(
    Vec3 centre, Vec3 normal, QPointF point, const ViewProjection &view)
{
    const Mat4 toModel = sceneToModel();
    const Vec3 near = toModel.map(view.unproject(point, 0));
    const Vec3 run = toModel.map(view.unproject(point, 1)) - near;
    const double crossing = normal.dot(run);
    if (!(std::abs(crossing) > minimumCrossing))
        return std::nullopt;
    const double along = normal.dot(centre - near) / crossing;
    // Behind the near plane the line meets the plane on the far side of the eye: the point
    // would run the opposite way to the pointer.
    if (!(along >= 0))
        return std::nullopt;
    return near + run * along;
}

Vec3 GizmoControl::rootPoint(Vec3 model)
{
    return StageScene::world().map(model);
}

double GizmoControl::drop() const
{
    return m_scene && m_scene->mesh ? m_placement.drop(*m_scene->mesh) : 0;
}

Vec3 GizmoControl::pivot(double drop) const
{
    return Vec3::of(std::array<float, 3> {
        float(m_placement.x), float(m_placement.y), float(m_placement.z - drop)});
}

void GizmoControl::applyTool()
{
    if (m_gizmo)
        m_gizmo->applyTool(m_tool);
}

void GizmoControl::applyPlacement()
{
    if (!m_scene)
        return;
    const double drop = this->drop();
    MeshSceneGizmo::applyPlacement(m_placement, drop, *m_scene);
    if (m_gizmo)
        m_gizmo->position = pivot(drop);
}
