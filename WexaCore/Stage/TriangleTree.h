#pragma once

#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Stage/Ray.h"
#include "WexaCore/Stage/Vec3.h"

#include <qcoro/qcorotask.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// A bounding volume hierarchy over a mesh's triangles, in the mesh's own frame, so that a part
// moved or turned on the stage keeps its tree: a pick brings its ray or point into that frame
// instead. Each pick then touches a few hundred triangles of a mesh of millions.
//
// The tree splits on Morton codes of the triangles' centres (a radix sort, then one pass), and the
// passes over the triangles run in parallel on the global thread pool, so a million triangles
// build in well under the time their 3MF takes to read. It keeps its own copy of the corners in
// its order, so that the triangles of one region of the part lie together in memory: a pick then
// reads a few contiguous runs instead of a cache line per triangle. A triangle's place in that
// order is its slot. Immutable once built: a const tree may be queried from any thread. It
// shares the mesh it was built from.
class TriangleTree
{
public:
    struct Hit
    {
        qint64 triangle = 0;
        // The distance along the ray in units of its direction.
        double t = 0;
        friend bool operator==(Hit, Hit) = default;
    };

    // Call it off the main thread; it blocks until built. A mesh always has triangles.
    static std::shared_ptr<const TriangleTree> build(std::shared_ptr<const StlMesh> mesh);
    // Builds on the thread pool and resumes on the main thread; call from the main thread.
    static QCoro::Task<std::shared_ptr<const TriangleTree>> buildOffThread(
        std::shared_ptr<const StlMesh> mesh);

    const std::shared_ptr<const StlMesh> &mesh() const { return m_mesh; }

    // The nearest hit along the ray from either side (Ray::hit); of equally near hits, the one
    // of the lowest triangle index: the same hit as a pass over every triangle in order. The
    // direction need not be of unit length.
    std::optional<Hit> closestHit(const Ray &ray) const;
    // The slots of every triangle with a corner within `radius` of `centre` (squaredDistance ≤
    // radius²), each once, in no particular order.
    std::vector<quint32> near(Vec3 centre, double radius) const;

    // Slots run from 0 to the mesh's triangle count.
    qint64 triangle(quint32 slot) const { return m_order[slot]; }
    // Corner 0, 1 or 2 of the triangle in a slot.
    Vec3 corner(quint32 slot, int index) const
    {
        const float *p = m_corners.get() + size_t(slot) * 9 + size_t(index) * 3;
        return {p[0], p[1], p[2]};
    }
    // The squared distance that trianglesNear compares, for callers that must decide alike.
    static double squaredDistance(Vec3 a, Vec3 b) { return (a - b).dot(a - b); }

private:
    // A box of the tree. A leaf holds the `count` triangles from slot `first` on;
    // an inner node (count 0) has its first child right after it and its second at `first`.
    struct Node
    {
        std::array<float, 3> low;
        std::array<float, 3> high;
        quint32 first = 0;
        quint32 count = 0;
    };

    explicit TriangleTree(std::shared_ptr<const StlMesh> mesh);
    quint32 emit(const quint64 *keys, quint32 begin, quint32 end);
    void fitBoxes();
    // Where the ray enters the node's box (widened by m_slack) before `limit`; nothing when it
    // misses it.
    std::optional<double> entry(
        const Node &node, const Ray &ray, const Vec3 &inverse, double limit) const;

    std::shared_ptr<const StlMesh> m_mesh;
    std::vector<Node> m_nodes;
    // The mesh's triangle index of each slot, and its corners, nine floats a slot.
    std::unique_ptr<quint32[]> m_order;
    std::unique_ptr<float[]> m_corners;
    // How far a ray test widens the boxes, so that a hit that rounding puts just outside its
    // triangle's box is still found.
    double m_slack = 0;
};
