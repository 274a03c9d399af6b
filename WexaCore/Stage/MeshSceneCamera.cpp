/*
 * Backs a camera off along a named view's direction until the part's bounding sphere fits the
 * lens.
 */
#include "WexaCore/Stage/MeshScene.h"
#include "WexaCore/Stage/NamedView.h"

#include <cmath>

Camera MeshScene::camera(const StlMesh &mesh, const QString &view)
{
    return camera(Vec3::of(mesh.size()), view);
}

Camera MeshScene::camera(Vec3 size, const QString &view)
{
    const Vec3 target {0, size.z / 2, 0};
    double radius = size.length() / 2;
    if (radius <= 1)
        radius = 1;
    // A sphere touches the edges of the 30-degree field at radius / sin 15°; with the 5 % margin a
    // radius of 100 gives about 406.
    const double distance = radius / Camera::sin15 * 1.05;
    const NamedView named = NamedView::of(view);
    Camera camera;
    camera.target = target;
    camera.position = target + named.direction * distance;
    camera.up = named.up;
    return camera;
}
