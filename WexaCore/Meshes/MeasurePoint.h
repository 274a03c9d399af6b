#pragma once

#include "WexaCore/Meshes/PickKind.h"

#include <array>

// One pick of the measure tool: a spot on the part in its own coordinates (mm), the surface
// normal there, and what the click snapped to.
struct MeasurePoint
{
    using Vector = std::array<float, 3>;

    Vector position {};
    Vector normal {};
    PickKind kind = PickKind::point;

    MeasurePoint() = default;
    // Scales the normal to unit length; a zero normal gives NaN components, so such a pick is
    // never taken for a parallel face.
    MeasurePoint(Vector position, Vector normal, PickKind kind);

    static float dot(const Vector &a, const Vector &b)
    {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    }

    friend bool operator==(const MeasurePoint &, const MeasurePoint &) = default;
};
