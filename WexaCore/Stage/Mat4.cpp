/*
 * Builds and applies 4 × 4 transforms in double precision, narrowing to floats only in toFloats().
 * A default Mat4 is the identity, so most builders write just the elements that differ from it and
 * leave the bottom row at (0, 0, 0, 1). map() and mapVector() ignore that bottom row; a matrix
 * from perspective(), or a product containing one, has to go through mapProjective(), which
 * divides by w.
 */
#include "WexaCore/Stage/Mat4.h"

#include <cmath>

Mat4 Mat4::translation(Vec3 t)
{
    Mat4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Mat4 Mat4::scaling(double s)
{
    Mat4 r;
    r.at(0, 0) = r.at(1, 1) = r.at(2, 2) = s;
    return r;
}

Mat4 Mat4::rotationX(double radians)
{
    const double c = std::cos(radians), s = std::sin(radians);
    return fromColumns({1, 0, 0}, {0, c, s}, {0, -s, c}, {});
}

// A quarter turn takes z to x and x to −z, which is why the minus sign sits in the x column here,
// unlike in the other two turns.
Mat4 Mat4::rotationY(double radians)
{
    const double c = std::cos(radians), s = std::sin(radians);
    return fromColumns({c, 0, -s}, {0, 1, 0}, {s, 0, c}, {});
}

Mat4 Mat4::rotationZ(double radians)
{
    const double c = std::cos(radians), s = std::sin(radians);
    return fromColumns({c, s, 0}, {-s, c, 0}, {0, 0, 1}, {});
}

// The vectors fill the upper three rows only; the bottom row stays that of the identity, which
// keeps the result affine.
Mat4 Mat4::fromColumns(Vec3 x, Vec3 y, Vec3 z, Vec3 origin)
{
    Mat4 r;
    const Vec3 columns[4] = {x, y, z, origin};
    for (int c = 0; c < 4; ++c) {
        r.at(0, c) = columns[c].x;
        r.at(1, c) = columns[c].y;
        r.at(2, c) = columns[c].z;
    }
    return r;
}

Mat4 Mat4::lookAt(Vec3 eye, Vec3 target, Vec3 up)
{
    // The eye's frame has +Z pointing away from the target. `up` must not be parallel to this
    // direction, or its cross product is zero and gives no right axis. With the eye at (0, 0, 10),
    // the target at the origin and up (0, 1, 0), back is (0, 0, 1), right (1, 0, 0), and the
    // target maps to (0, 0, −10).
    const Vec3 back = (eye - target).normalized();
    const Vec3 right = up.cross(back).normalized();
    // Recomputed from the other two axes, so `up` need not be perpendicular to the line of sight.
    const Vec3 trueUp = back.cross(right);
    Mat4 r;
    for (int c = 0; c < 3; ++c) {
        r.at(0, c) = right[c];
        r.at(1, c) = trueUp[c];
        r.at(2, c) = back[c];
    }
    // The axes are stored as rows, which inverts the rotation; the translation is therefore the
    // eye's position measured along each axis and negated, so that the eye maps to the origin.
    r.at(0, 3) = -right.dot(eye);
    r.at(1, 3) = -trueUp.dot(eye);
    r.at(2, 3) = -back.dot(eye);
    return r;
}

Mat4 Mat4::perspective(double fieldOfViewDegrees, double aspect, double near, double far)
{
    // Dividing by 360 instead of 180 converts to radians and halves the angle in one step: 90°
    // gives tan 45°, so f is 1.
    const double f = 1.0 / std::tan(fieldOfViewDegrees * M_PI / 360.0);
    Mat4 r;
    // The identity's ones have to go: a 1 left at (3, 3) would make w equal 1 − z instead of −z.
    r.m.fill(0);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    // With near 1 and far 3 these two elements are −2 and −3: z = −1 gives −1 / 1 = −1, and z = −3
    // gives 3 / 3 = 1.
    r.at(2, 2) = (far + near) / (near - far);
    r.at(2, 3) = 2 * far * near / (near - far);
    r.at(3, 2) = -1;
    return r;
}

Mat4 Mat4::operator*(const Mat4 &o) const
{
    Mat4 r;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += at(row, k) * o.at(k, column);
            r.at(row, column) = sum;
        }
    }
    return r;
}

Vec3 Mat4::map(Vec3 p) const
{
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
        at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
        at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Vec3 Mat4::mapVector(Vec3 v) const
{
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
        at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
        at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

std::optional<Vec3> Mat4::mapProjective(Vec3 p) const
{
    const double w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    // Only an exact zero is refused. A negative w, which a perspective matrix gives for points
    // behind the eye, still yields a point, so a caller that cares has to check for that itself.
    if (w == 0)
        return std::nullopt;
    return map(p) / w;
}

std::optional<Mat4> Mat4::inverted() const
{
    // Cofactor expansion over 2 × 2 minors of the upper and lower row pairs.
    const auto a = [this](int row, int column) { return at(row, column); };
    const double s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    const double s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    const double s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    const double s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    const double s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    const double s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    const double c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    const double c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    const double c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    const double c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    const double c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    const double c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // The test for zero is exact, so a nearly singular matrix is still inverted; the second test
    // catches a determinant that overflowed or is not a number.
    if (det == 0 || !std::isfinite(det))
        return std::nullopt;
    // For scaling(2), s0 is 4 and c5 is 2, so det is 8 and element (0, 0) becomes 2 · 2 / 8 = 0.5.
    const double k = 1.0 / det;
    Mat4 r;
    r.at(0, 0) = (a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3) * k;
    r.at(0, 1) = (-a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3) * k;
    r.at(0, 2) = (a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3) * k;
    r.at(0, 3) = (-a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3) * k;
    r.at(1, 0) = (-a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1) * k;
    r.at(1, 1) = (a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1) * k;
    r.at(1, 2) = (-a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1) * k;
    r.at(1, 3) = (a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1) * k;
    r.at(2, 0) = (a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0) * k;
    r.at(2, 1) = (-a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0) * k;
    r.at(2, 2) = (a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0) * k;
    r.at(2, 3) = (-a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0) * k;
    r.at(3, 0) = (-a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0) * k;
    r.at(3, 1) = (a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0) * k;
    r.at(3, 2) = (-a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0) * k;
    r.at(3, 3) = (a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0) * k;
    return r;
}

std::array<float, 16> Mat4::toFloats() const
{
    std::array<float, 16> out;
    for (int i = 0; i < 16; ++i)
        out[i] = float(m[i]);
    return out;
}
