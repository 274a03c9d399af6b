#include "WexaCore/Stage/MeasureSnap.h"

#include <algorithm>
#include <cmath>

MeasureSnap::MeasureSnap(const StageScene &scene, const TriangleTree &tree,
    const ViewProjection &view, QPointF click, Vec3 surface)
    : m_tree(tree)
    , m_view(view)
    , m_meshToScene(scene.meshToScene())
    , m_click(click)
    , m_surface(surface)
    , m_vertexReach(vertexMillimetres * view.unitsPerPoint())
    , m_edgeReach(edgeMillimetres * view.unitsPerPoint())
{ }

void MeasureSnap::Best::offer(double d, qint64 t, int p, Vec3 at)
{
    if (point && (d > distance || (d == distance && (t > triangle || (t == triangle && p > part)))))
        return;
    point = at;
    distance = d;
    triangle = t;
    part = p;
}

void MeasureSnap::offer(qint64 triangle)
{
    const double vertexReach = m_vertexReach * m_vertexReach;
    const double edgeReach = m_edgeReach * m_edgeReach;
    Vec3 corners[3];
    bool near = false;
    bool nearVertex[3];
    for (int i = 0; i < 3; ++i) {
        corners[i] = m_tree.corner(triangle, i);
        const double distance = TriangleTree::squaredDistance(corners[i], m_surface);
        near = near || distance <= edgeReach;
        nearVertex[i] = distance <= vertexReach;
    }
    if (!near)
        return;
    Vec3 scene[3];
    std::optional<Vec3> shown[3];
    for (int i = 0; i < 3; ++i) {
        scene[i] = m_meshToScene.map(corners[i]);
        shown[i] = m_view.project(scene[i]);
    }
    const auto fromClick
        = [this](double x, double y) { return std::hypot(x - m_click.x(), y - m_click.y()); };
    for (int i = 0; i < 3; ++i) {
        if (!nearVertex[i] || !shown[i])
            continue;
        const double d = fromClick(shown[i]->x, shown[i]->y);
        if (d <= vertexPoints)
            m_vertex.offer(d, triangle, i, scene[i]);
    }
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        if (!shown[i] || !shown[j])
            continue;
        const double ax = shown[i]->x, ay = shown[i]->y;
        const double bx = shown[j]->x - ax, by = shown[j]->y - ay;
        const double length = bx * bx + by * by;
        const double t = length > 0
            ? std::clamp(((m_click.x() - ax) * bx + (m_click.y() - ay) * by) / length, 0.0, 1.0)
            : 0.0;
        const double s = fromClick(ax + t * bx, ay + t * by);
        if (s <= edgePoints)
            m_edge.offer(s, triangle, i, scene[i] + (scene[j] - scene[i]) * t);
    }
}
