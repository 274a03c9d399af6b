#pragma once

#include "WexaCore/Meshes/Placement.h"
#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Stage/Gizmo.h"
#include "WexaCore/Stage/StageScene.h"

// The builders of the move and turn gizmo and the placing of the part, beside the scene's other
// builders. Stateless; any thread may call them.
namespace MeshSceneGizmo {

// The gizmo for a part whose bounding box has that size, in millimetres, hidden until a tool is
// applied, standing at the origin. In 32-bit floats, with e the box's largest side (at least 1,
// NaN counting as none), S its MeshScene::framedRadius and h its height:
// L = 1.15 × e kept between 12 and 240, t = max(0.4, 0.008 × L), and R = min(0.88 × L, r) with
// r the largest radius at which 0.9 r + t + h / 2 ≤ S and (r + t)² + (h / 2)² ≤ S², or 2 t when
// that is smaller (or NaN).
Gizmo gizmo(const StlMesh::Point &size);

// An arrow from the origin along +Y, `length` long: a shaft of radius `radius` up to 0.78 of
// the length, then a cone head of base radius 3.2 × `radius` up to the tip: two closed solids,
// facing outward.
StlMesh axisArrow(float length, float radius);

// A torus lying around the Y axis: its tube of radius `tube` circles the axis at `radius`.
// Faces outward.
StlMesh ring(float radius, float tube);

// Places the part: "part" turns by the placement's basis about its origin (the bottom centre of
// the untouched part) and moves to (x, y, z − drop), so its lowest point ends at height z when
// `drop` is Placement::drop of the shown mesh.
void applyPlacement(const Placement &placement, double drop, StageScene &scene);

} // namespace MeshSceneGizmo
