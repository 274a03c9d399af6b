#pragma once

#include "WexaCore/Stage/Vec3.h"

#include <algorithm>
#include <array>
#include <limits>

// An axis-aligned box that grows to hold the points given; empty until the first one.
struct Box
{
    Vec3 min {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::infinity()};
    Vec3 max {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()};

    bool isEmpty() const { return min.x > max.x; }

    void include(Vec3 p)
    {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    void include(const Box &other)
    {
        if (!other.isEmpty()) {
            include(other.min);
            include(other.max);
        }
    }

    Vec3 centre() const { return (min + max) * 0.5; }
    Vec3 size() const { return isEmpty() ? Vec3 {} : max - min; }

    // The eight corners, corner i taking max on the axes whose bit is set (x 1, y 2, z 4).
    std::array<Vec3, 8> corners() const
    {
        std::array<Vec3, 8> out;
        for (int i = 0; i < 8; ++i)
            out[i] = {(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
        return out;
    }

    friend bool operator==(const Box &, const Box &) = default;
};
