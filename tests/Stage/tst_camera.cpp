// The camera of the named views and the one scene-to-view mapping: framing, orientation of
// each view, clipping planes that hold the whole scene, and projection, unprojection and rays
// that agree with one another.

#include "TolvanTest.h"

#include "../Meshes/BoxMesh.h"

#include "WexaCore/Stage/MeshScene.h"
#include "WexaCore/Stage/NamedView.h"
#include "WexaCore/Stage/ViewProjection.h"

#include <cmath>
#include <numbers>

namespace {

bool near(double a, double b, double tolerance = 1e-9)
{
    return std::abs(a - b) <= tolerance;
}

bool near(Vec3 a, Vec3 b, double tolerance = 1e-9)
{
    return (a - b).length() <= tolerance;
}

QByteArray text(Vec3 v)
{
    return QByteArray::number(v.x) + ", " + QByteArray::number(v.y) + ", "
        + QByteArray::number(v.z);
}

// A 20 mm cube standing on the bed as the scene holds it: centred on the Y axis, bottom at 0.
Box sceneCube()
{
    Box box;
    box.include({-10, 0, -10});
    box.include({10, 20, 10});
    return box;
}

} // namespace

Q_DECLARE_METATYPE(Vec3)

class CameraTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void framesThePart_data();
    void framesThePart();
    void framesTheWholePartAtAnyAspect_data();
    void framesTheWholePartAtAnyAspect();
    void namedViews_data();
    void namedViews();
    void topAndBottomShowTheFrontEdgeOppositeWays();
    void projectionAndRaysAgree();
    void clippingHoldsTheWholeScene_data();
    void clippingHoldsTheWholeScene();
    void unitsPerPoint();
    void rayHitsATriangleFromEitherSide_data();
    void rayHitsATriangleFromEitherSide();
};

void CameraTest::framesThePart_data()
{
    QTest::addColumn<float>("side");
    QTest::addColumn<double>("target");
    QTest::addColumn<double>("distance");

    const double cube = std::sqrt(1200.0) / 2 / Camera::sin15 * 1.05;
    QTest::newRow("20 mm cube") << 20.0f << 10.0 << cube;
    // Anything whose half-diagonal is 1 mm or less is framed as if it were 1 mm.
    QTest::newRow("0.5 mm cube") << 0.5f << 0.25 << 1 / Camera::sin15 * 1.05;
}

void CameraTest::framesThePart()
{
    QFETCH(float, side);
    QFETCH(double, target);
    QFETCH(double, distance);

    const Camera camera = MeshScene::camera(BoxMesh::box({0, 0, 0}, {side, side, side}), "iso");
    QVERIFY(near(camera.target, {0, target, 0}));
    QVERIFY2(near(camera.distance(), distance, 1e-9), QByteArray::number(camera.distance()));
    QVERIFY(near((camera.position - camera.target).normalized(), NamedView::of("iso").direction));
    if (side == 20.0f)
        QVERIFY(near(camera.distance(), 70.27, 0.01));
}

void CameraTest::framesTheWholePartAtAnyAspect_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QString>("name");

    // A tall view's width spans less than its height: framed by the height alone, a long bar
    // ran off its left and right.
    QTest::newRow("tall view, iso") << QSizeF(280, 600) << "iso";
    QTest::newRow("tall view, front") << QSizeF(280, 600) << "front";
    QTest::newRow("very tall view, top") << QSizeF(60, 900) << "top";
    // A wide one's height spans less: framed by the height, as a square view is.
    QTest::newRow("wide view, iso") << QSizeF(1000, 400) << "iso";
    QTest::newRow("wide view, right") << QSizeF(1000, 400) << "right";
}

void CameraTest::framesTheWholePartAtAnyAspect()
{
    QFETCH(QSizeF, size);
    QFETCH(QString, name);

    // A bar 120 mm long as the scene holds it: centred on the Y axis, bottom at 0.
    const StlMesh bar = BoxMesh::box({0, 0, 0}, {120, 20, 10});
    Box scene;
    scene.include({-60, 0, -10});
    scene.include({60, 10, 10});
    const double aspect = size.width() / size.height();
    const Camera camera = MeshScene::camera(bar, name, aspect);
    const ViewProjection view(camera, size, scene);
    for (const Vec3 &corner : scene.corners()) {
        const std::optional<Vec3> seen = view.project(corner);
        QVERIFY2(seen && seen->x >= 0 && seen->x <= size.width() && seen->y >= 0
                && seen->y <= size.height(),
            text(corner) + " shows at " + (seen ? text(*seen) : QByteArray("no point")));
    }
    // The sphere around the box fills the narrower field with 5 % to spare, no more: its
    // half-angle is that of the height, or of the width where the width spans less.
    const double half = std::min(Camera::fieldOfView / 2 * std::numbers::pi / 180,
        std::atan(std::tan(Camera::fieldOfView / 2 * std::numbers::pi / 180) * aspect));
    const double radius = std::sqrt(120.0 * 120 + 20 * 20 + 10 * 10) / 2;
    QVERIFY2(near(radius * 1.05 / camera.distance(), std::sin(half), 1e-12),
        QByteArray::number(camera.distance()));
    QVERIFY(near((camera.position - camera.target).normalized(), NamedView::of(name).direction));
}

void CameraTest::namedViews_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sameAs");

    QTest::newRow("side is right") << "side"
                                   << "right";
    QTest::newRow("empty is iso") << ""
                                  << "iso";
    QTest::newRow("letter case is not a name") << "Top"
                                               << "iso";
    QTest::newRow("unknown is iso") << "diagonal"
                                    << "iso";
}

void CameraTest::namedViews()
{
    QFETCH(QString, name);
    QFETCH(QString, sameAs);
    QCOMPARE(NamedView::of(name), NamedView::of(sameAs));
    const NamedView view = NamedView::of(name);
    QVERIFY(near(view.direction.length(), 1, 1e-15));
}

void CameraTest::topAndBottomShowTheFrontEdgeOppositeWays()
{
    const StlMesh cube = BoxMesh::box({0, 0, 0}, {20, 20, 20});
    // The middle of the cube's front top edge: model −Y is scene +Z.
    const Vec3 frontEdge {0, 20, 10};
    const Vec3 backEdge {0, 20, -10};
    for (const char *name : {"top", "bottom"}) {
        const ViewProjection view(MeshScene::camera(cube, name), {400, 400}, sceneCube());
        const std::optional<Vec3> front = view.project(frontEdge);
        const std::optional<Vec3> back = view.project(backEdge);
        QVERIFY(front && back);
        if (QByteArrayView(name) == "top")
            QVERIFY2(front->y > back->y, "top: the front edge is at the bottom of the picture");
        else
            QVERIFY2(front->y < back->y, "bottom: the front edge is at the top of the picture");
        QVERIFY(near(front->x, 200, 1e-6));
    }
    // From the right, model +X (scene +X) is nearer than −X: its depth is smaller.
    const ViewProjection right(MeshScene::camera(cube, "right"), {400, 400}, sceneCube());
    QVERIFY(right.project({10, 10, 0})->z < right.project({-10, 10, 0})->z);
}

void CameraTest::projectionAndRaysAgree()
{
    const StlMesh cube = BoxMesh::box({0, 0, 0}, {20, 20, 20});
    const ViewProjection view(MeshScene::camera(cube, "iso"), {640, 480}, sceneCube());

    // The target projects onto the middle of the view.
    const std::optional<Vec3> centre = view.project({0, 10, 0});
    QVERIFY(centre);
    QVERIFY(near(centre->x, 320, 1e-6) && near(centre->y, 240, 1e-6));

    for (const Vec3 point : {Vec3 {10, 20, 10}, Vec3 {-10, 0, 10}, Vec3 {3, 7, -2}}) {
        const std::optional<Vec3> seen = view.project(point);
        QVERIFY(seen);
        QVERIFY(seen->z > 0 && seen->z < 1);
        const Vec3 back = view.unproject({seen->x, seen->y}, seen->z);
        QVERIFY2(near(back, point, 1e-6), text(back));
        // The ray under the projected point passes through the point itself.
        const Ray ray = view.ray({seen->x, seen->y});
        const double t = (point - ray.origin).dot(ray.direction);
        QVERIFY2(near(ray.at(t), point, 1e-6), text(ray.at(t)));
        QVERIFY(t > 0);
    }
    // Nothing behind the eye projects.
    QVERIFY(
        !view.project(view.camera().position + (view.camera().position - view.camera().target)));
}

void CameraTest::clippingHoldsTheWholeScene_data()
{
    QTest::addColumn<double>("zoomOut");
    QTest::addColumn<double>("bedHalf");

    QTest::newRow("framed cube") << 1.0 << 0.0;
    // A fixed far plane of r × 50 lost the part when the camera moved back this far.
    QTest::newRow("zoomed far out") << 200.0 << 0.0;
    // A fixed near plane of r × 0.01 and far of r × 50 cut a 2 m bed around a 2 mm part.
    QTest::newRow("large bed, small part") << 1.0 << 1000.0;
}

void CameraTest::clippingHoldsTheWholeScene()
{
    QFETCH(double, zoomOut);
    QFETCH(double, bedHalf);

    const StlMesh part = BoxMesh::box({0, 0, 0}, {2, 2, 2});
    Camera camera = MeshScene::camera(part, "iso");
    camera.position = camera.target + (camera.position - camera.target) * zoomOut;
    Box scene;
    scene.include({-1, 0, -1});
    scene.include({1, 2, 1});
    if (bedHalf > 0) {
        scene.include({-bedHalf, -0.05, -bedHalf});
        scene.include({bedHalf, -0.05, bedHalf});
    }
    const ViewProjection view(camera, {500, 500}, scene);
    QVERIFY(view.depth().near > 0 && view.depth().near < view.depth().far);
    int inFront = 0;
    for (const Vec3 &corner : scene.corners()) {
        // A corner of the bed behind the eye is cut by the eye's plane, not by the far plane.
        if ((corner - camera.position).dot(camera.forward()) <= 0)
            continue;
        ++inFront;
        const std::optional<Vec3> seen = view.project(corner);
        QVERIFY2(seen, text(corner));
        QVERIFY2(
            seen->z > 0 && seen->z < 1, text(corner) + " at depth " + QByteArray::number(seen->z));
    }
    QVERIFY(inFront >= 4);
}

void CameraTest::unitsPerPoint()
{
    Camera camera;
    camera.position = {0, 0, 100};
    Box scene;
    scene.include({-1, -1, -1});
    scene.include({1, 1, 1});
    const ViewProjection view(camera, {300, 300}, scene);
    // tan(15°) × 2 × 100 / 300 mm a point.
    QVERIFY(near(view.unitsPerPoint(), std::tan(M_PI / 12) * 200 / 300, 1e-12));
    // The height of one point at the origin's distance is what unitsPerPoint says.
    const double step = view.project({0, view.unitsPerPoint(), 0})->y - view.project({0, 0, 0})->y;
    QVERIFY2(near(std::abs(step), 1, 1e-9), QByteArray::number(step));
}

void CameraTest::rayHitsATriangleFromEitherSide_data()
{
    QTest::addColumn<Vec3>("origin");
    QTest::addColumn<Vec3>("direction");
    QTest::addColumn<bool>("hits");
    QTest::addColumn<double>("t");

    QTest::newRow("front") << Vec3 {0.25, 0.25, 5} << Vec3 {0, 0, -1} << true << 5.0;
    QTest::newRow("back") << Vec3 {0.25, 0.25, -3} << Vec3 {0, 0, 1} << true << 3.0;
    QTest::newRow("on an edge") << Vec3 {0.5, 0, 2} << Vec3 {0, 0, -1} << true << 2.0;
    QTest::newRow("beside") << Vec3 {0.75, 0.75, 5} << Vec3 {0, 0, -1} << false << 0.0;
    QTest::newRow("behind the origin") << Vec3 {0.25, 0.25, 5} << Vec3 {0, 0, 1} << false << 0.0;
    QTest::newRow("in its plane") << Vec3 {-1, 0.25, 0} << Vec3 {1, 0, 0} << false << 0.0;
}

void CameraTest::rayHitsATriangleFromEitherSide()
{
    QFETCH(Vec3, origin);
    QFETCH(Vec3, direction);
    QFETCH(bool, hits);
    QFETCH(double, t);

    const Ray ray {origin, direction};
    const std::optional<Ray::TriangleHit> hit = ray.hit({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    QCOMPARE(bool(hit), hits);
    if (hit) {
        QVERIFY(near(hit->t, t));
        const Vec3 p = ray.at(hit->t);
        QVERIFY(near(p, Vec3 {1, 0, 0} * hit->u + Vec3 {0, 1, 0} * hit->v, 1e-12));
    }
    // A triangle of no area is never hit.
    QVERIFY(!ray.hit({0, 0, 0}, {1, 1, 0}, {2, 2, 0}));
}

TOLVAN_TEST_MAIN(CameraTest)
#include "tst_camera.moc"
