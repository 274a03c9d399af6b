#pragma once

#include "WexaCore/Meshes/Placement.h"
#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Stage/Gizmo.h"
#include "WexaCore/Stage/StageScene.h"

// The builders of the move and turn gizmo and the placing of the part, beside the scene's other
// builders. Stateless; any thread may call them.
namespace MeshSceneGizmo {

// The gizmo for a part whose bounding box's largest side is `extent` millimetres (1 for a part
// without size), hidden until a tool is applied, standing at the origin. In 32-bit floats:
// L = 1.15 × max(extent, 1) kept between 12 and 240, t = max(0.4, 0.008 × L), R = 0.88 × L.
Gizmo gizmo(double extent);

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
