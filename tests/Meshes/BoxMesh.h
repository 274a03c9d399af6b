#pragma once

// Small meshes built in code for the export and paint tests.

#include "WexaCore/Meshes/StlMesh.h"

#include <array>
#include <vector>

namespace BoxMesh {

// The twelve outward-facing triangles of an axis-aligned box, appended to `out`.
inline void append(std::vector<float> &out, std::array<float, 3> low, std::array<float, 3> high)
{
    const auto corner = [&](int i) {
        return std::array<float, 3> {
            (i & 1) ? high[0] : low[0], (i & 2) ? high[1] : low[1], (i & 4) ? high[2] : low[2]};
    };
    static const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4},
        {1, 5, 4}, {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto &face : faces) {
        for (int k : face) {
            const auto c = corner(k);
            out.insert(out.end(), c.begin(), c.end());
        }
    }
}

inline StlMesh box(std::array<float, 3> low, std::array<float, 3> high)
{
    std::vector<float> positions;
    append(positions, low, high);
    return StlMesh(std::move(positions));
}

} // namespace BoxMesh
