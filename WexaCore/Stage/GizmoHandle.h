#pragma once

#include "WexaCore/Meshes/Placement.h"
#include "WexaCore/Stage/Vec3.h"

#include <QList>
#include <QString>

#include <optional>

// One handle of the move and turn gizmo: an arrow that slides the part along a model axis, or a
// ring that turns it about one. Each changes exactly one field of the part's Placement.
enum class GizmoHandle { x, y, z, yaw, pitch, roll };

namespace GizmoHandles {

// The three arrows, then the three rings.
QList<GizmoHandle> all();
// "x", "y", "z", "yaw", "pitch" or "roll": the text after "gizmo-" in the handle's name.
QString text(GizmoHandle handle);
// The handle of exactly one of those six texts; nothing for any other.
std::optional<GizmoHandle> handle(const QString &text);
bool isTurn(GizmoHandle handle);
// The model axis the handle slides along or turns about: x and pitch (1, 0, 0), y and roll
// (0, 1, 0), z and yaw (0, 0, 1).
Vec3 axis(GizmoHandle handle);
// The axis of the ring of that text; nothing for an arrow or any other text.
std::optional<Vec3> rotationAxis(const QString &text);
// The placement with the handle's field increased by `by` (millimetres or degrees).
[[nodiscard]] Placement changed(const Placement &placement, GizmoHandle handle, double by);

} // namespace GizmoHandles
