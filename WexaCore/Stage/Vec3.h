#pragma once

#include <array>
#include <cmath>

// A point or direction in 3-D, in doubles so that camera and pick arithmetic keep their
// precision on beds of hundreds of millimetres around parts of a tenth of one.
struct Vec3
{
    double x = 0;
    double y = 0;
    double z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(double x, double y, double z)
        : x(x)
        , y(y)
        , z(z)
    { }
    static constexpr Vec3 of(const std::array<float, 3> &v) { return {v[0], v[1], v[2]}; }
    static constexpr Vec3 of(const std::array<double, 3> &v) { return {v[0], v[1], v[2]}; }
    constexpr std::array<float, 3> toFloats() const { return {float(x), float(y), float(z)}; }

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(double s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3 &operator+=(Vec3 o) { return *this = *this + o; }
    constexpr Vec3 &operator-=(Vec3 o) { return *this = *this - o; }

    constexpr double dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr Vec3 cross(Vec3 o) const
    {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    double length() const { return std::sqrt(dot(*this)); }
    // The unit vector of the same direction; the zero vector stays zero.
    Vec3 normalized() const
    {
        const double l = length();
        return l > 0 ? *this / l : Vec3 {};
    }
    constexpr double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }

    friend constexpr bool operator==(Vec3, Vec3) = default;
};

constexpr Vec3 operator*(double s, Vec3 v)
{
    return v * s;
}
