/*
 * Works out the scene's fixed directions and the box around its contents, taking everything from
 * model to scene coordinates.
 */
#include "WexaCore/Stage/StageScene.h"

#include "WexaCore/Support/NumberText.h"

#include <cmath>

QString StageScene::Grid::name() const
{
    return QStringLiteral("grid-") + NumberText::format(spacing);
}

Mat4 StageScene::world()
{
    return Mat4::rotationX(-M_PI / 2);
}

Vec3 StageScene::lightDirection()
{
    // Euler angles turn a node by roll, then yaw, then pitch.
    return (Mat4::rotationX(-0.9) * Mat4::rotationY(0.6)).mapVector({0, 0, -1});
}

Box StageScene::bounds() const
{
    Box box;
    if (mesh) {
        Box own;
        own.include(Vec3::of(mesh->min()));
        own.include(Vec3::of(mesh->max()));
        const Mat4 toScene = meshToScene();
        // A turned placement can make any corner the extreme one, so each is mapped; the box
        // encloses the part but may be looser than it.
        for (const Vec3 &corner : own.corners())
            box.include(toScene.map(corner));
    }
    const Mat4 toScene = world();
    const auto includeLines = [&](const SceneLines &lines, double lift) {
        // The lift is added before the turn, while z is still height.
        for (const auto &p : lines.points)
            box.include(toScene.map(Vec3::of(p) + Vec3 {0, 0, lift}));
    };
    if (plate)
        includeLines(plate->border, -plateDrop);
    if (outline)
        includeLines(*outline, outlineLift);
    return box;
}
