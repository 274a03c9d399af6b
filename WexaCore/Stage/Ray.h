#pragma once

#include "WexaCore/Stage/Vec3.h"

// A half-line from the eye through a point of the view: points origin + t · direction for
// t ≥ 0, direction of unit length. The origin lies on the near plane.
struct Ray
{
    Vec3 origin;
    Vec3 direction;

    Vec3 at(double t) const { return origin + direction * t; }
};
