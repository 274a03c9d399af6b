/*
 * Finds the corner and the edge point nearest a click among the triangles offered to it. Each pass
 * first drops triangles or corners too far from the surface point in the mesh's frame, then
 * projects the rest through shown(), whose table both passes share, and hands what lies near
 * enough on screen to a Best. Distances are compared squared throughout, and winners stay in the
 * mesh's frame until vertex() or edge() maps them to the scene.
 */
#include "WexaCore/Stage/MeasureSnap.h"

#include <algorithm>
#include <bit>

// The tree and the view are held by reference and must outlive this object. At 0.5 mm per point
// the reaches are 5 mm for vertices and 6 mm for edges.
MeasureSnap::MeasureSnap(const StageScene &scene, const TriangleTree &tree,
    const ViewProjection &view, QPointF click, Vec3 surface)
    : m_tree(tree)
    , m_view(view)
    , m_meshToScene(scene.meshToScene())
    , m_click(click)
    , m_surface(surface)
    , m_vertexReach(vertexMillimetres * view.unitsPerPoint())
    , m_edgeReach(edgeMillimetres * view.unitsPerPoint())
    , m_projected(projectedSize)
{ }

void MeasureSnap::Best::offer(double d, qint64 t, int p, Vec3 at)
{
    // The first candidate is always taken. Later ones must rank lower: at equal distance, triangle
    // 7 replaces triangle 12, whatever the order they came in.
    if (point && (d > distance || (d == distance && (t > triangle || (t == triangle && p > part)))))
        return;
    point = at;
    distance = d;
    triangle = t;
    part = p;
}

std::optional<Vec3> MeasureSnap::vertex() const
{
    if (!m_vertex.point)
        return std::nullopt;
    return m_meshToScene.map(*m_vertex.point);
}

std::optional<Vec3> MeasureSnap::edge() const
{
    if (!m_edge.point)
        return std::nullopt;
    return m_meshToScene.map(*m_edge.point);
}

std::optional<QPointF> MeasureSnap::shown(Vec3 corner)
{
    const auto project = [this](Vec3 at) -> std::optional<QPointF> {
        const std::optional<Vec3> point = m_view.project(m_meshToScene.map(at));
        if (!point)
            return std::nullopt;
        return QPointF(point->x, point->y);
    };
    const std::array<float, 3> key = corner.toFloats();
    const quint32 hash = std::bit_cast<quint32>(key[0]) * 73856093u
        ^ std::bit_cast<quint32>(key[1]) * 19349663u ^ std::bit_cast<quint32>(key[2]) * 83492791u;
    // Linear probing from the hash's slot. The mask wraps the index only because the size is a
    // power of two, and the walk ends because at least half the entries stay unused.
    for (qsizetype i = hash & (projectedSize - 1);; i = (i + 1) & (projectedSize - 1)) {
        Projected &entry = m_projected[size_t(i)];
        if (entry.state == Projected::unused) {
            const std::optional<QPointF> at = project(corner);
            if (m_projectedCount < projectedSize / 2) {
                // A corner the view cannot show is remembered too, so it is not projected again.
                entry = {at ? at->x() : 0, at ? at->y() : 0, key,
                    at ? Projected::shown : Projected::hidden};
                ++m_projectedCount;
            }
            return at;
        }
        if (entry.corner == key) {
            if (entry.state == Projected::hidden)
                return std::nullopt;
            return QPointF(entry.x, entry.y);
        }
    }
}

double MeasureSnap::fromClick(QPointF point) const
{
    const QPointF off = point - m_click;
    return QPointF::dotProduct(off, off);
}

void MeasureSnap::offerVertices(quint32 slot)
{
    const double reach = m_vertexReach * m_vertexReach;
    for (int i = 0; i < 3; ++i) {
        const Vec3 corner = m_tree.corner(slot, i);
        if (TriangleTree::squaredDistance(corner, m_surface) > reach)
            continue;
        const std::optional<QPointF> at = shown(corner);
        if (!at)
            continue;
        const double d = fromClick(*at);
        if (d <= vertexPoints * vertexPoints)
            m_vertex.offer(d, m_tree.triangle(slot), i, corner);
    }
}

void MeasureSnap::offerEdges(quint32 slot)
{
    const double reach = m_edgeReach * m_edgeReach;
    Vec3 corners[3];
    // One corner within reach is enough, and this is settled before any projection, the costlier
    // step.
    bool near = false;
    for (int i = 0; i < 3; ++i) {
        corners[i] = m_tree.corner(slot, i);
        near = near || TriangleTree::squaredDistance(corners[i], m_surface) <= reach;
    }
    if (!near)
        return;
    std::optional<QPointF> at[3];
    for (int i = 0; i < 3; ++i)
        at[i] = shown(corners[i]);
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        // An edge with an end that cannot be shown has no segment on screen to measure against.
        if (!at[i] || !at[j])
            continue;
        const QPointF a = *at[i];
        const QPointF ab = *at[j] - a;
        const double length = QPointF::dotProduct(ab, ab);
        // The clamp keeps the nearest point between the ends; an edge seen end-on has no length to
        // divide by, so its first corner is used. For an edge from (0, 0) to (10, 0) and a click
        // at (4, 3), t is 0.4 and s is 9, within the limit of 36.
        const double t = length > 0
            ? std::clamp(QPointF::dotProduct(m_click - a, ab) / length, 0.0, 1.0)
            : 0.0;
        const double s = fromClick(a + ab * t);
        // The fraction found on screen is applied to the edge in the mesh's frame, so the
        // candidate lies on the edge itself.
        if (s <= edgePoints * edgePoints)
            m_edge.offer(s, m_tree.triangle(slot), i, corners[i] + (corners[j] - corners[i]) * t);
    }
}
