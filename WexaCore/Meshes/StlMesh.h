#pragma once

#include "WexaCore/Meshes/MeshError.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <vector>

// A build held in memory: a triangle soup of 32-bit float coordinates in millimetres, nine values
// a triangle (x, y, z of each corner in order), with its bounding box. Corner order stays as read
// or given, so every triangle keeps its facing; nothing is welded, reordered or repaired.
// The value never changes once made (a moved part is a new mesh), so a const mesh may be read from
// any thread; share big ones as std::shared_ptr<const StlMesh>.
class StlMesh
{
public:
    using Point = std::array<double, 3>;

    // Throws MeshError for an empty list, a length that is not a multiple of nine, or a coordinate
    // that is not a finite number.
    explicit StlMesh(std::vector<float> positions);

    // The bytes of a binary or ASCII STL file, told apart by the length the binary header gives.
    // Throws MeshError.
    static StlMesh fromData(QByteArrayView data);

    // The mesh of a binary STL whose length has been checked to be 84 + 50 × count. Throws
    // MeshError like the constructor.
    static StlMesh binary(QByteArrayView data, quint32 count);
    // The coordinates of the vertex lines of an ASCII STL; throws MeshError, also for a facet
    // that is not closed by "endfacet" (the file was cut off). The closing "endsolid" may lack.
    static std::vector<float> ascii(QByteArrayView data);

    // A binary STL of the mesh: zero header, the count, and per triangle its unit normal, its
    // corners bit for bit and two zero bytes. Throws MeshError only for a mesh of more triangles
    // than the 32-bit count field holds.
    QByteArray binarySTL() const;

    const std::vector<float> &positions() const { return m_positions; }
    const Point &min() const { return m_min; }
    const Point &max() const { return m_max; }
    Point size() const { return {m_max[0] - m_min[0], m_max[1] - m_min[1], m_max[2] - m_min[2]}; }
    qint64 triangleCount() const { return qint64(m_positions.size() / 9); }

    friend bool operator==(const StlMesh &a, const StlMesh &b)
    {
        return a.m_positions == b.m_positions;
    }

private:
    // A list already checked, with its bounds.
    StlMesh(std::vector<float> positions, const Point &min, const Point &max);

    std::vector<float> m_positions;
    Point m_min {};
    Point m_max {};
};
