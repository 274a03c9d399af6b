#pragma once

// Stage scenes of small meshes for the picking tests, and the picks made the slow way, by one
// pass over every triangle, that the tree's answers must equal.

#include "WexaCore/Stage/MeasureSnap.h"
#include "WexaCore/Stage/MeshScene.h"
#include "WexaCore/Stage/StagePick.h"
#include "WexaCore/Stage/StageScene.h"
#include "WexaCore/Stage/TriangleTree.h"

#include <memory>
#include <optional>

namespace PartScene {

// The untouched part as the stage stands it: centred over the bed, its lowest point on it.
inline StageScene standing(StlMesh mesh)
{
    StageScene scene;
    scene.mesh = std::make_shared<const StlMesh>(std::move(mesh));
    const StlMesh::Point &low = scene.mesh->min();
    const StlMesh::Point &high = scene.mesh->max();
    scene.meshOffset = {-(low[0] + high[0]) / 2, -(low[1] + high[1]) / 2, -low[2]};
    scene.camera = MeshScene::camera(*scene.mesh, QStringLiteral("iso"));
    return scene;
}

// The nearest hit over every triangle in order; of equally near hits the first.
inline std::optional<TriangleTree::Hit> everyTriangle(const StlMesh &mesh, const Ray &ray)
{
    std::optional<TriangleTree::Hit> best;
    const float *p = mesh.positions().data();
    for (qint64 t = 0; t < mesh.triangleCount(); ++t, p += 9) {
        const auto hit = ray.hit({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, {p[6], p[7], p[8]});
        if (hit && (!best || hit->t < best->t))
            best = TriangleTree::Hit {t, hit->t};
    }
    return best;
}

// A measuring click whose snaps look at every triangle in order.
inline std::optional<MeasurePoint> measureEveryTriangle(
    const StageScene &scene, const TriangleTree &tree, const ViewProjection &view, QPointF click)
{
    const std::optional<StagePick::SurfaceHit> surface = StagePick::hit(scene, tree, view, click);
    if (!surface)
        return std::nullopt;
    MeasureSnap snap(scene, tree, view, click, surface->meshPoint);
    // Slot order is not triangle order, which the snaps' ties must not depend on.
    const auto slots = quint32(scene.mesh->triangleCount());
    for (quint32 slot = 0; slot < slots; ++slot)
        snap.offerVertices(slot);
    for (quint32 slot = 0; slot < slots; ++slot)
        snap.offerEdges(slot);
    const auto normal = surface->normal.toFloats();
    if (const auto vertex = snap.vertex())
        return MeasurePoint(vertex->toFloats(), normal, PickKind::point);
    if (const auto edge = snap.edge())
        return MeasurePoint(edge->toFloats(), normal, PickKind::edge);
    return MeasurePoint(surface->point.toFloats(), normal, PickKind::face);
}

} // namespace PartScene
