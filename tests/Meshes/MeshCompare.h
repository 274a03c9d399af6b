#pragma once

// Comparing meshes that two programs wrote in different triangle orders.

#include "WexaCore/Meshes/StlMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace MeshCompare {

using Triangle = std::array<float, 9>;

// Each triangle turned to start at its smallest corner (keeping the cyclic order, so its facing
// stays), then all sorted by corners rounded to `grid`, so equal meshes line up index by index.
inline std::vector<Triangle> canonical(const StlMesh &mesh, float grid)
{
    const auto rounded = [grid](float v) { return std::round(v / grid); };
    const auto key = [&rounded](const Triangle &t, int corner) {
        return std::array<float, 3> {
            rounded(t[3 * corner]), rounded(t[3 * corner + 1]), rounded(t[3 * corner + 2])};
    };
    std::vector<Triangle> triangles(size_t(mesh.triangleCount()));
    for (size_t i = 0; i < triangles.size(); ++i) {
        Triangle t;
        std::copy_n(mesh.positions().data() + 9 * i, 9, t.begin());
        int first = 0;
        for (int corner = 1; corner < 3; ++corner) {
            if (key(t, corner) < key(t, first))
                first = corner;
        }
        std::rotate(t.begin(), t.begin() + 3 * first, t.end());
        triangles[i] = t;
    }
    std::sort(triangles.begin(), triangles.end(), [&key](const Triangle &a, const Triangle &b) {
        return std::array {key(a, 0), key(a, 1), key(a, 2)}
        < std::array {key(b, 0), key(b, 1), key(b, 2)};
    });
    return triangles;
}

// Whether the meshes hold the same triangles, in any order, with corners within the tolerance.
inline bool sameTriangles(const StlMesh &a, const StlMesh &b, float tolerance)
{
    if (a.triangleCount() != b.triangleCount())
        return false;
    const std::vector<Triangle> left = canonical(a, tolerance * 10);
    const std::vector<Triangle> right = canonical(b, tolerance * 10);
    for (size_t i = 0; i < left.size(); ++i) {
        for (int k = 0; k < 9; ++k) {
            if (std::fabs(left[i][k] - right[i][k]) > tolerance)
                return false;
        }
    }
    return true;
}

} // namespace MeshCompare
