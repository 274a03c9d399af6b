/*
 * Ties each gizmo handle to its text, its model axis and the Placement field it changes, with a
 * switch for each of these mappings. The list from all() also drives the search from text back to
 * handle, so a new handle has to be added there as well as in the switches. rotationAxis() builds
 * on that search and then lets only rings through.
 */
#include "WexaCore/Stage/GizmoHandle.h"

namespace GizmoHandles {

QList<GizmoHandle> all()
{
    return {GizmoHandle::x, GizmoHandle::y, GizmoHandle::z, GizmoHandle::yaw, GizmoHandle::pitch,
        GizmoHandle::roll};
}

QString text(GizmoHandle handle)
{
    switch (handle) {
    case GizmoHandle::x:
        return QStringLiteral("x");
    case GizmoHandle::y:
        return QStringLiteral("y");
    case GizmoHandle::z:
        return QStringLiteral("z");
    case GizmoHandle::yaw:
        return QStringLiteral("yaw");
    case GizmoHandle::pitch:
        return QStringLiteral("pitch");
    // roll leaves the switch for the return after it, so every path returns a value.
    case GizmoHandle::roll:
        break;
    }
    return QStringLiteral("roll");
}

std::optional<GizmoHandle> handle(const QString &text)
{
    // The match is exact and case-sensitive: "Yaw" or an empty text finds nothing.
    for (GizmoHandle handle : all()) {
        if (GizmoHandles::text(handle) == text)
            return handle;
    }
    return std::nullopt;
}

bool isTurn(GizmoHandle handle)
{
    return handle == GizmoHandle::yaw || handle == GizmoHandle::pitch
        || handle == GizmoHandle::roll;
}

Vec3 axis(GizmoHandle handle)
{
    switch (handle) {
    case GizmoHandle::x:
    case GizmoHandle::pitch:
        return {1, 0, 0};
    case GizmoHandle::y:
    case GizmoHandle::roll:
        return {0, 1, 0};
    case GizmoHandle::z:
    case GizmoHandle::yaw:
        break;
    }
    return {0, 0, 1};
}

std::optional<Vec3> rotationAxis(const QString &text)
{
    const std::optional<GizmoHandle> found = handle(text);
    // "x" is found but is an arrow, so it gives nothing, as an unknown text does; "roll" gives (0,
    // 1, 0).
    if (!found || !isTurn(*found))
        return std::nullopt;
    return axis(*found);
}

Placement changed(const Placement &placement, GizmoHandle handle, double by)
{
    switch (handle) {
    case GizmoHandle::x:
        return placement.moved(Placement::Axis::x, by);
    case GizmoHandle::y:
        return placement.moved(Placement::Axis::y, by);
    case GizmoHandle::z:
        return placement.moved(Placement::Axis::z, by);
    case GizmoHandle::yaw:
        return placement.turned(by);
    case GizmoHandle::pitch:
        return placement.pitched(by);
    case GizmoHandle::roll:
        break;
    }
    return placement.rolled(by);
}

} // namespace GizmoHandles
