#pragma once

#include "WexaCore/Stage/Vec3.h"

#include <optional>

// A half-line from the eye through a point of the view: points origin + t · direction for
// t ≥ 0, direction of unit length. The origin lies on the near plane.
struct Ray
{
    // Where a ray meets a triangle: the distance along the ray and the barycentric weights of
    // the second and third corners (the first corner's is 1 − u − v).
    struct TriangleHit
    {
        double t = 0;
        double u = 0;
        double v = 0;
    };

    Vec3 origin;
    Vec3 direction;

    Vec3 at(double t) const { return origin + direction * t; }

    // The hit on the triangle a, b, c from either side (the stage draws parts double-sided, so a
    // back face is hit as a front face is), at t ≥ 0; nothing for a miss, a triangle of no area
    // or a ray in its plane.
    std::optional<TriangleHit> hit(Vec3 a, Vec3 b, Vec3 c) const
    {
        const Vec3 e1 = b - a;
        const Vec3 e2 = c - a;
        const Vec3 p = direction.cross(e2);
        const double det = e1.dot(p);
        if (det == 0)
            return std::nullopt;
        const double inverse = 1 / det;
        const Vec3 s = origin - a;
        const double u = s.dot(p) * inverse;
        if (u < 0 || u > 1)
            return std::nullopt;
        const Vec3 q = s.cross(e1);
        const double v = direction.dot(q) * inverse;
        if (v < 0 || u + v > 1)
            return std::nullopt;
        const double t = e2.dot(q) * inverse;
        if (t < 0)
            return std::nullopt;
        return TriangleHit {t, u, v};
    }
};
