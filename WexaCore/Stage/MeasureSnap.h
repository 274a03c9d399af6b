#pragma once

#include "WexaCore/Stage/StageScene.h"
#include "WexaCore/Stage/TriangleTree.h"
#include "WexaCore/Stage/Vec3.h"
#include "WexaCore/Stage/ViewProjection.h"

#include <QPointF>

#include <array>
#include <optional>
#include <vector>

// The vertex and edge snaps of one measuring click, with tolerances measured from the click, u
// being the view's millimetres per point (ViewProjection::unitsPerPoint):
// - a vertex within vertexMillimetres · u of the surface point under the click whose projection
//   lies within vertexPoints of the click; the nearest to the click on screen wins;
// - an edge of a triangle with a corner within edgeMillimetres · u of the surface point, whose
//   projection passes within edgePoints of the click; its nearest point to the click wins.
// A vertex snap comes before any edge snap, so the edges are looked at only when no vertex
// snapped. Triangles may be offered in any order, each once to each pass: of equally near
// candidates the one of the lowest triangle index, then the lowest corner or edge, wins, as in a
// pass over the mesh in order. Only triangles with a corner within vertexReach() of the surface
// point can snap to a vertex, and within edgeReach() to an edge, so a caller need offer no others.
// Lengths are compared in the mesh's frame, which the part's transform moves and turns but never
// scales. One click's work, used by one thread.
class MeasureSnap
{
public:
    static constexpr double vertexMillimetres = 10;
    static constexpr double vertexPoints = 8;
    static constexpr double edgeMillimetres = 12;
    static constexpr double edgePoints = 6;

    // `surface` is the point under the click in the mesh's frame; the scene's mesh must be the
    // tree's.
    MeasureSnap(const StageScene &scene, const TriangleTree &tree, const ViewProjection &view,
        QPointF click, Vec3 surface);

    // The surface point, in the mesh's frame, and the distances around it that a triangle needs
    // a corner within to snap.
    Vec3 centre() const { return m_surface; }
    double vertexReach() const { return m_vertexReach; }
    double edgeReach() const { return m_edgeReach; }

    // A triangle by its slot in the tree.
    void offerVertices(quint32 slot);
    void offerEdges(quint32 slot);

    // The snapped points, in scene coordinates.
    std::optional<Vec3> vertex() const;
    std::optional<Vec3> edge() const;

private:
    // The best candidate so far, in the mesh's frame, and what ranks it: distance on screen
    // (squared), then triangle, then the corner or edge within it.
    struct Best
    {
        std::optional<Vec3> point;
        double distance = 0;
        qint64 triangle = 0;
        int part = 0;
        void offer(double distance, qint64 triangle, int part, Vec3 point);
    };

    // Where a corner shows in the view; nothing for one the view cannot show.
    std::optional<QPointF> shown(Vec3 corner);
    // The squared distance on screen from the click.
    double fromClick(QPointF point) const;

    // Corners already projected, by their coordinates: in a mesh as OpenSCAD writes it each
    // corner is shared by about six triangles, and a pick looks at each of them. An open-address
    // table of a fixed size; once half full, further corners are projected without keeping them.
    struct Projected
    {
        double x = 0;
        double y = 0;
        std::array<float, 3> corner;
        enum : quint8 { unused, shown, hidden } state = unused;
    };

    const TriangleTree &m_tree;
    const ViewProjection &m_view;
    Mat4 m_meshToScene;
    QPointF m_click;
    Vec3 m_surface;
    double m_vertexReach = 0;
    double m_edgeReach = 0;
    Best m_vertex;
    Best m_edge;
    static constexpr qsizetype projectedSize = 2048;
    std::vector<Projected> m_projected;
    qsizetype m_projectedCount = 0;
};
