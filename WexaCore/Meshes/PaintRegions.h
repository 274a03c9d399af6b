#pragma once

#include "WexaCore/Meshes/PaintError.h"

#include <array>
#include <span>
#include <vector>

class StlMesh;

// What the paint bucket needs of a mesh, computed once per build: the triangle adjacency over
// welded vertices (corners within a thousandth of a millimetre are one vertex), a unit normal
// and a centroid per triangle, and the connected solids. Building is linear in the triangle
// count (vertices welded through a bucket pass over rounded keys, shared edges found per vertex,
// solids joined with union-find), and everything is held in flat arrays, so meshes of a million
// triangles are prepared in a fraction of a second and every query is a walk over flat lists.
// Immutable once built; share it as std::shared_ptr<const PaintRegions> and read it from any
// thread.
class PaintRegions
{
public:
    using Vector = std::array<float, 3>;

    static constexpr qint64 maxTriangles = 1'000'000;

    // Throws PaintError.
    explicit PaintRegions(const StlMesh &mesh);
    // The same over a raw list of nine floats a triangle (a remainder is dropped).
    explicit PaintRegions(const std::vector<float> &positions);

    qint64 triangleCount() const { return m_triangleCount; }
    // The triangles that share a welded edge with this one: at an edge of three or more
    // triangles, each further one is linked to the first only. May repeat an entry.
    std::span<const qint32> neighbours(qint64 triangle) const;
    // Unit normal, (0, 0, 0) for a triangle of zero area.
    const Vector &normal(qint64 triangle) const { return m_normals[size_t(triangle)]; }
    const Vector &point(qint64 triangle) const { return m_points[size_t(triangle)]; }

    // Every triangle connected to this one, ascending; empty for an index out of range.
    std::vector<qint64> solid(qint64 triangle) const;
    // The flat face around this triangle: connected triangles parallel to it (either facing)
    // and in its plane, ascending; only the start for a triangle of zero area.
    std::vector<qint64> surface(qint64 triangle) const;
    // All connected solids, each ascending, ordered by their lowest triangle.
    std::vector<std::vector<qint64>> solids() const;
    qint64 solidCount() const { return qint64(m_solidStart.size()) - 1; }
    // The position in solids() of the solid holding this triangle.

private:
    qint64 m_triangleCount = 0;
    std::vector<qint64> m_neighbourStart; // triangleCount + 1 offsets into m_neighbours
    std::vector<qint32> m_neighbours;
    std::vector<Vector> m_normals;
    std::vector<Vector> m_points;
    std::vector<qint32> m_solidOf;
    std::vector<qint64> m_solidStart; // solidCount + 1 offsets into m_solidTriangles
    std::vector<qint32> m_solidTriangles; // the triangles of each solid, ascending
};
