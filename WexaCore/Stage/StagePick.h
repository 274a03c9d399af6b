#pragma once

#include "WexaCore/Meshes/MeasurePoint.h"
#include "WexaCore/Stage/Ray.h"
#include "WexaCore/Stage/StageScene.h"
#include "WexaCore/Stage/TriangleTree.h"
#include "WexaCore/Stage/ViewProjection.h"

#include <QPointF>

#include <optional>

// What a single click on the stage picks, without a view: a CPU ray cast through the part's
// TriangleTree under the click of the view's ViewProjection. Only the part is picked (not the
// plate, the grids, the outline or the marks), from either side of its triangles as the stage
// draws them: a back face, and the inside of a part the eye has entered, are hit like front
// faces, and the nearest hit along the ray wins. The tree must be that of the scene's mesh; a
// tree of another mesh (one still being built for a new build, say) picks nothing. Pure
// functions of their arguments, safe on any thread.
namespace StagePick {

// Where the ray under the click meets the part: the triangle, and the point and the triangle's
// unit normal in scene coordinates; the point also in the mesh's own frame.
struct SurfaceHit
{
    qint64 triangle = 0;
    Vec3 point;
    Vec3 normal;
    Vec3 meshPoint;
};

// The ray under the click in the mesh's own frame, by the inverse of the scene's meshToScene; its
// distances along the ray are the scene ray's. Nothing without a mesh.
std::optional<Ray> meshRay(const StageScene &scene, const ViewProjection &view, QPointF click);

std::optional<SurfaceHit> hit(
    const StageScene &scene, const TriangleTree &tree, const ViewProjection &view, QPointF click);

// A measuring click: a vertex near the click (kind point), else the nearest point of an edge
// near it (kind edge), else the surface point (kind face), as MeasureSnap says; always with the
// normal of the triangle under the click. Nothing when the click misses the part.
std::optional<MeasurePoint> measure(
    const StageScene &scene, const TriangleTree &tree, const ViewProjection &view, QPointF click);

// A paint click: the mesh triangle under the click. Nothing when it misses the part.
std::optional<qint64> paint(
    const StageScene &scene, const TriangleTree &tree, const ViewProjection &view, QPointF click);

// The mesh triangle drawn as face `face` of element `element` of the part: a GPU pick reports
// those. The elements are the scene's colour groups in order, or without groups one element of
// every triangle in order. Nothing for an element or a face that is not there.
std::optional<qint64> elementTriangle(const StageScene &scene, qint64 element, qint64 face);

} // namespace StagePick
