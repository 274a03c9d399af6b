#pragma once

#include "WexaCore/Stage/Vec3.h"

#include <array>
#include <optional>

// A 4 × 4 transform in doubles, column-major like OpenGL and QMatrix4x4, acting on column
// vectors: (a * b).map(p) == a.map(b.map(p)). Element (row, column) is m[column * 4 + row].
struct Mat4
{
    std::array<double, 16> m {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    static Mat4 translation(Vec3 t);
    static Mat4 scaling(double s);
    // Right-handed turns by an angle in radians about one axis.
    static Mat4 rotationX(double radians);
    static Mat4 rotationY(double radians);
    static Mat4 rotationZ(double radians);
    // The affine transform whose columns are the images of the x, y and z axes and the origin.
    static Mat4 fromColumns(Vec3 x, Vec3 y, Vec3 z, Vec3 origin);
    // The view transform of an eye at `eye` looking at `target`, `up` pointing up in the picture:
    // the eye's own frame looks along −Z with Y up.
    static Mat4 lookAt(Vec3 eye, Vec3 target, Vec3 up);
    // A perspective projection onto OpenGL's clip space (depth −1 at near, 1 at far), the field
    // of view spanning the height.
    static Mat4 perspective(double fieldOfViewDegrees, double aspect, double near, double far);

    double at(int row, int column) const { return m[column * 4 + row]; }
    double &at(int row, int column) { return m[column * 4 + row]; }

    Mat4 operator*(const Mat4 &o) const;
    // A point (w = 1) through an affine transform.
    Vec3 map(Vec3 p) const;
    // A direction (w = 0): turned and scaled, not moved.
    Vec3 mapVector(Vec3 v) const;
    // A point through a projective transform, divided by w; nothing when w is 0.
    std::optional<Vec3> mapProjective(Vec3 p) const;
    // Nothing for a singular matrix.
    std::optional<Mat4> inverted() const;
    // The matrix as 32-bit floats in the same column-major order, for uploads to OpenGL.
    std::array<float, 16> toFloats() const;

    friend bool operator==(const Mat4 &, const Mat4 &) = default;
};
