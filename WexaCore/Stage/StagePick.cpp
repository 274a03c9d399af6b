/*
 * Casts the click's ray in the mesh's own frame and carries the hit back to scene coordinates.
 * Measuring and painting both start from that one hit; measuring then searches the tree around it
 * for something to snap to. Element and face numbers are turned into a triangle by plain lookup,
 * without a ray.
 */
#include "WexaCore/Stage/StagePick.h"

#include "WexaCore/Stage/MeasureSnap.h"

std::optional<Ray> StagePick::meshRay(
    const StageScene &scene, const ViewProjection &view, QPointF click)
{
    if (!scene.mesh)
        return std::nullopt;
    const std::optional<Mat4> toMesh = scene.meshToScene().inverted();
    if (!toMesh)
        return std::nullopt;
    const Ray ray = view.ray(click);
    // The mapped direction keeps its length, since normalizing it would change what a distance t
    // means whenever the placement scales the part.
    return Ray {toMesh->map(ray.origin), toMesh->mapVector(ray.direction)};
}

std::optional<StagePick::SurfaceHit> StagePick::hit(
    const StageScene &scene, const TriangleTree &tree, const ViewProjection &view, QPointF click)
{
    // Both must hold the same mesh object, because a triangle index from another tree could lie
    // outside these positions.
    if (scene.mesh != tree.mesh())
        return std::nullopt;
    const std::optional<Ray> ray = meshRay(scene, view, click);
    if (!ray)
        return std::nullopt;
    const std::optional<TriangleTree::Hit> found = tree.closestHit(*ray);
    if (!found)
        return std::nullopt;
    const float *p = scene.mesh->positions().data() + found->triangle * 9;
    const Vec3 a {p[0], p[1], p[2]};
    // Corner order alone decides the normal's side, so a back face hit is not turned towards the
    // eye: corners (0,0,0), (1,0,0), (0,1,0) give +Z.
    const Vec3 face = (Vec3 {p[3], p[4], p[5]} - a).cross(Vec3 {p[6], p[7], p[8]} - a);
    const Mat4 toScene = scene.meshToScene();
    const Vec3 onMesh = ray->at(found->t);
    return SurfaceHit {
        found->triangle, toScene.map(onMesh), toScene.mapVector(face).normalized(), onMesh};
}

std::optional<MeasurePoint> StagePick::measure(
    const StageScene &scene, const TriangleTree &tree, const ViewProjection &view, QPointF click)
{
    const std::optional<SurfaceHit> surface = hit(scene, tree, view, click);
    if (!surface)
        return std::nullopt;
    MeasureSnap snap(scene, tree, view, click, surface->meshPoint);
    for (const quint32 slot : tree.near(snap.centre(), snap.vertexReach()))
        snap.offerVertices(slot);
    // Edges are offered only when no vertex was found, so a vertex in reach wins even over a
    // nearer edge.
    if (!snap.vertex()) {
        for (const quint32 slot : tree.near(snap.centre(), snap.edgeReach()))
            snap.offerEdges(slot);
    }
    const auto pick = [&surface](Vec3 at, PickKind kind) {
        return MeasurePoint(at.toFloats(), surface->normal.toFloats(), kind);
    };
    if (const std::optional<Vec3> vertex = snap.vertex())
        return pick(*vertex, PickKind::point);
    if (const std::optional<Vec3> edge = snap.edge())
        return pick(*edge, PickKind::edge);
    return pick(surface->point, PickKind::face);
}

std::optional<qint64> StagePick::paint(
    const StageScene &scene, const TriangleTree &tree, const ViewProjection &view, QPointF click)
{
    const std::optional<SurfaceHit> surface = hit(scene, tree, view, click);
    if (!surface)
        return std::nullopt;
    return surface->triangle;
}

std::optional<qint64> StagePick::elementTriangle(
    const StageScene &scene, qint64 element, qint64 face)
{
    // Negative numbers are refused here, so the casts to size_t below cannot wrap round.
    if (!scene.mesh || element < 0 || face < 0)
        return std::nullopt;
    if (scene.groups.empty()) {
        if (element == 0 && face < scene.mesh->triangleCount())
            return face;
        return std::nullopt;
    }
    if (element >= qint64(scene.groups.size()))
        return std::nullopt;
    const std::vector<quint32> &triangles = scene.groups[size_t(element)].triangles;
    if (face >= qint64(triangles.size()))
        return std::nullopt;
    // With groups {4, 7} and {2}, element 0 and face 1 give triangle 7.
    return triangles[size_t(face)];
}
