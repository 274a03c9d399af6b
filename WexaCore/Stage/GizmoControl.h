#pragma once

#include "WexaCore/Meshes/Placement.h"
#include "WexaCore/Stage/Gizmo.h"
#include "WexaCore/Stage/StageScene.h"
#include "WexaCore/Stage/StageTool.h"
#include "WexaCore/Stage/ViewProjection.h"

#include <QPointF>

#include <optional>

// The part of the stage view that moves and turns the part, without a window: it holds the
// scene on show, its gizmo, the tool and the placement, places the part and the gizmo, and turns
// a pointer drag on a handle into placements. The view hands it the ViewProjection of the moment
// for every press and drag, so the hit test and the drag's mathematics see exactly what is drawn.
// Every step of a drag is measured from where the drag started, so errors never accumulate; no
// value is rounded or snapped. Main thread only, like the view that owns it.
class GizmoControl
{
public:
    // The drag under way, from a press on a handle to the release.
    struct Drag
    {
        GizmoHandle handle = GizmoHandle::x;
        // Where the press was, in view points.
        QPointF start;
        Placement startPlacement;
        // The pivot when the drag started, in model coordinates.
        Vec3 centre;
        // For an arrow, millimetres of travel per view point of pointer travel along it; 1 for
        // a ring.
        double scale = 1;
        // For an arrow, the unit direction it points in on screen; (1, 0) for a ring.
        QPointF direction {1, 0};
        // The ring's axis; nothing for an arrow.
        std::optional<Vec3> axis;
        // For a ring, from the centre to the point of the ring's plane under the press; zero for
        // an arrow.
        Vec3 startVector;

        friend bool operator==(const Drag &, const Drag &) = default;
    };

    // An arrow showing fewer view points per millimetre than this points nearly straight at the
    // viewer: a drag on it would throw the part about, so it does not start.
    static constexpr double minimumPointsPerMillimetre = 0.08;
    // A plane point this close to a ring's centre gives no direction to measure an angle from.
    static constexpr double minimumRadius = 0.0001;
    // A ray whose run across a plane's normal is this small runs along the plane.
    static constexpr double minimumCrossing = 0.000001;

    // A new scene (nothing when no build is shown): the gizmo is rebuilt for its mesh, and the
    // tool and the placement are applied to both. A drag under way goes on.
    void setScene(std::optional<StageScene> scene);
    const std::optional<StageScene> &scene() const { return m_scene; }
    // The gizmo of the scene's mesh; nothing without a scene or a mesh.
    const std::optional<Gizmo> &gizmo() const { return m_gizmo; }

    void setTool(std::optional<StageTool> tool);
    std::optional<StageTool> tool() const { return m_tool; }

    // Places the part and the gizmo.
    void setPlacement(const Placement &placement);
    const Placement &placement() const { return m_placement; }

    // (x, y, z − drop) of the placement in 32-bit floats, drop being Placement::drop of the
    // scene's mesh (0 without one): the origin of "part" in model coordinates, the bottom centre
    // of the moved part's box lifted so its lowest point stands at z.
    Vec3 pivot() const;

    // What the stage draws, in scene coordinates: the scene and the shown handles, which reach
    // past the part; for the ViewProjection's clipping planes.
    Box bounds() const;

    // A press at a view point: answers whether a drag started on the nearest shown handle under
    // it. Never with the measure tool; never on an arrow that points at the viewer; never on a
    // ring whose plane the pointer's ray does not meet in front of the eye.
    bool beginDrag(QPointF point, const ViewProjection &view);
    // The pointer at a view point during a drag: the new placement, already applied, when it
    // differs from the current one; nothing otherwise or without a drag.
    std::optional<Placement> moveDrag(QPointF point, const ViewProjection &view);
    // The release: the placement the drag started from, changed or not, so the window can record
    // one undo step; nothing without a drag.
    std::optional<Placement> endDrag();
    const std::optional<Drag> &drag() const { return m_drag; }

    // Where the ray under a view point meets the plane through `centre` with that normal, in
    // model coordinates; nothing when the ray runs along the plane or meets it only behind the
    // near plane (the pointer is above the plane's horizon).
    static std::optional<Vec3> planePoint(
        Vec3 centre, Vec3 normal, QPointF point, const ViewProjection &view);
    // A model point in scene coordinates, through "world".
    static Vec3 rootPoint(Vec3 model);

private:
    double drop() const;
    Vec3 pivot(double drop) const;
    void applyTool();
    void applyPlacement();

    std::optional<StageScene> m_scene;
    std::optional<Gizmo> m_gizmo;
    std::optional<StageTool> m_tool;
    Placement m_placement;
    std::optional<Drag> m_drag;
};
