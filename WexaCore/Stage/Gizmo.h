#pragma once

#include "WexaCore/Meshes/RGB.h"
#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Stage/Box.h"
#include "WexaCore/Stage/GizmoHandle.h"
#include "WexaCore/Stage/Mat4.h"
#include "WexaCore/Stage/Ray.h"
#include "WexaCore/Stage/StageTool.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The move and turn gizmo as the stage shows it inside "world", in model coordinates: three
// arrows along X, Y and Z (the move group) and three rings about Z, X and Y (the rotate group).
// It stands at the part's pivot and follows the part's moves but never its turns, so the axes
// it offers stay the bed's. The view draws the handles with constant lighting on both sides and
// without the depth test, so a handle inside or behind the part stays visible and can be
// grabbed; that is why the hit test looks at the handles alone. A plain value.
struct Gizmo
{
    enum class Group { move, rotate };

    struct Handle
    {
        GizmoHandle handle = GizmoHandle::x;
        RGB colour;
        // From the shape's own frame (an arrow built along +Y, a ring lying around Y) into the
        // gizmo's.
        Mat4 transform;
        // Shared between handles of the same shape.
        std::shared_ptr<const StlMesh> shape;

        // "gizmo-" and the handle's text: "gizmo-x" … "gizmo-roll".
        QString name() const;
        Group group() const;
    };

    // The system red, green and blue of the light theme.
    static constexpr RGB red {0xFF, 0x3B, 0x30};
    static constexpr RGB green {0x34, 0xC7, 0x59};
    static constexpr RGB blue {0x00, 0x7A, 0xFF};

    // Segments around an arrow's shaft and head, around a ring, and around a ring's tube: enough
    // that the silhouettes look round at the sizes the stage shows them, and few enough (under
    // 2,200 triangles a ring) that a hit test over every handle costs nothing.
    static constexpr int roundSegments = 32;
    static constexpr int ringSegments = 64;
    static constexpr int tubeSegments = 16;

    // The arrows' length L, the shafts' and tubes' radius t and the yaw ring's radius R, in
    // millimetres; the pitch and roll rings have radius 0.9 R.
    float length = 0;
    float thickness = 0;
    float ringRadius = 0;
    // x, y, z, yaw, pitch, roll.
    std::vector<Handle> handles;
    // Where the gizmo stands in model coordinates: the part's pivot.
    Vec3 position;
    // The whole gizmo, and each group within it; a handle shows only when both are shown.
    bool shown = false;
    bool moveShown = false;
    bool rotateShown = false;

    // Shows the gizmo for any tool and hides it without one; the arrows show only with the move
    // tool and the rings only with the rotate tool, so measuring and painting show no handles.
    void applyTool(std::optional<StageTool> tool);
    bool isShown(const Handle &handle) const;
    // The handle's shape frame into model coordinates.
    Mat4 handleToModel(const Handle &handle) const;
    // The shown handle that a ray in model coordinates meets first; hidden ones are never hit.
    std::optional<GizmoHandle> hit(const Ray &modelRay) const;
    // The shown handles, in scene coordinates; empty when none shows.
    Box bounds() const;
};
