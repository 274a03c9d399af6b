// Dragging the gizmo's handles: which presses start a drag, how far an arrow moves the part for
// the pointer's travel, how a ring's angle follows the pointer round, what keeps the turned part
// on the bed, and what the release reports.

#include "TolvanTest.h"

#include "../Meshes/BoxMesh.h"
#include "PlacedPart.h"

#include "WexaCore/Stage/GizmoControl.h"
#include "WexaCore/Stage/MeshScene.h"

#include <QJsonDocument>

#include <cmath>
#include <numbers>

namespace {

bool near(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance;
}

bool near(Vec3 a, Vec3 b, double tolerance)
{
    return (a - b).length() <= tolerance;
}

QByteArray text(const Placement &p)
{
    return QJsonDocument(p.toJson()).toJson(QJsonDocument::Compact);
}

// A 40 mm cube standing on the middle of the bed: L = 46, t = 0.4, R = 40.48.
StlMesh cube()
{
    return BoxMesh::box({-20, -20, 0}, {20, 20, 40});
}

// The stage with that cube, a tool and a placement.
void setUp(GizmoControl &control, std::optional<StageTool> tool, const Placement &placement)
{
    control.setScene(PlacedPart::scene(cube()));
    control.setTool(tool);
    control.setPlacement(placement);
}

ViewProjection viewOf(const GizmoControl &control, const QString &name, QSizeF size)
{
    return ViewProjection(MeshScene::camera(cube(), name), size, control.bounds());
}

// A model point where the view shows it.
QPointF onScreen(const ViewProjection &view, Vec3 model)
{
    const std::optional<Vec3> seen = view.project(GizmoControl::rootPoint(model));
    return seen ? QPointF(seen->x, seen->y) : QPointF(-1e9, -1e9);
}

// The point on an arrow's axis at that share of its length.
Vec3 arrowPoint(const GizmoControl &control, GizmoHandle handle, double share)
{
    return control.pivot() + GizmoHandles::axis(handle) * (share * control.gizmo()->length);
}

// The point on a ring's centre line at that angle, counted counter-clockwise about its axis.
Vec3 ringPoint(const GizmoControl &control, GizmoHandle handle, double degrees)
{
    const Gizmo &gizmo = *control.gizmo();
    const double radius = handle == GizmoHandle::yaw ? gizmo.ringRadius : 0.9 * gizmo.ringRadius;
    // Two unit vectors in the ring's plane whose cross product is its axis.
    const Vec3 axis = GizmoHandles::axis(handle);
    const Vec3 u {axis.z, axis.x, axis.y};
    const Vec3 w = axis.cross(u);
    const double a = degrees * std::numbers::pi / 180;
    return control.pivot() + (u * std::cos(a) + w * std::sin(a)) * radius;
}

Vec3 pressPoint(const GizmoControl &control, GizmoHandle handle)
{
    return GizmoHandles::isTurn(handle) ? ringPoint(control, handle, 60)
                                        : arrowPoint(control, handle, 0.6);
}

// The handle the gizmo's hit test finds under a view point.
std::optional<GizmoHandle> handleUnder(
    const GizmoControl &control, const ViewProjection &view, QPointF point)
{
    const Ray ray = view.ray(point);
    const Mat4 toModel = *StageScene::world().inverted();
    return control.gizmo()->hit({toModel.map(ray.origin), toModel.mapVector(ray.direction)});
}

// An angle in degrees brought into (−180, 180].
double wrapped(double degrees)
{
    return degrees - 360 * std::ceil((degrees - 180) / 360);
}

double fieldOf(const Placement &p, GizmoHandle handle)
{
    const double fields[] = {p.x, p.y, p.z, p.yaw, p.pitch, p.roll};
    return fields[int(handle)];
}

} // namespace

Q_DECLARE_METATYPE(GizmoHandle)

class GizmoDragTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arrowPointingAtTheViewer();
    void arrowWhoseFootIsBehindTheEye();
    void arrowFollowsThePointerAlongIt_data();
    void arrowFollowsThePointerAlongIt();
    void ringFollowsAFullTurn_data();
    void ringFollowsAFullTurn();
    void yawKeepsTheHeight();
    void pitchAndRollKeepTheLowestPoint_data();
    void pitchAndRollKeepTheLowestPoint();
    void pressAndReleaseReportsTheStartOnce();
    void onlyShownHandlesStartADrag_data();
    void onlyShownHandlesStartADrag();
    void ringAboveItsHorizonTurnsNothing();
    void planePoint();
};

void GizmoDragTest::arrowPointingAtTheViewer()
{
    GizmoControl control;
    setUp(control, StageTool::move, {});
    const ViewProjection view = viewOf(control, "top", {400, 400});
    const Vec3 pivot = control.pivot();

    // Straight down, the z arrow shows its tip alone.
    const QPointF base = onScreen(view, pivot);
    const QPointF up = onScreen(view, pivot + Vec3 {0, 0, 1});
    QVERIFY(std::hypot(up.x() - base.x(), up.y() - base.y()) < 0.08);
    const double t = control.gizmo()->thickness;
    const QPointF head = onScreen(view, arrowPoint(control, GizmoHandle::z, 0.9) + Vec3 {t, t, 0});
    QCOMPARE(handleUnder(control, view, head), GizmoHandle::z);
    QVERIFY(!control.beginDrag(head, view));
    QVERIFY(!control.drag());

    for (GizmoHandle handle : {GizmoHandle::x, GizmoHandle::y}) {
        const QPointF point = onScreen(view, arrowPoint(control, handle, 0.5));
        QVERIFY(control.beginDrag(point, view));
        QCOMPARE(control.drag()->handle, handle);
        QVERIFY(control.drag()->scale < 1 / GizmoControl::minimumPointsPerMillimetre);
        QVERIFY(control.endDrag());
    }
}

void GizmoDragTest::arrowWhoseFootIsBehindTheEye()
{
    // The eye stands over the x arrow looking out along it: the arrow's far end shows, the pivot
    // lies behind the eye and has no place on screen to measure the arrow's direction from.
    GizmoControl control;
    setUp(control, StageTool::move, {});
    const double length = control.gizmo()->length;
    Camera camera;
    camera.position = GizmoControl::rootPoint({0.3 * length, 0, 2});
    camera.target = GizmoControl::rootPoint({length, 0, 0});
    const ViewProjection view(camera, {400, 400}, control.bounds());
    QVERIFY(!view.project(GizmoControl::rootPoint(control.pivot())));
    const QPointF press = onScreen(view, arrowPoint(control, GizmoHandle::x, 0.8));
    QCOMPARE(handleUnder(control, view, press), GizmoHandle::x);
    QVERIFY(!control.beginDrag(press, view));
    QVERIFY(!control.drag());
}

void GizmoDragTest::arrowFollowsThePointerAlongIt_data()
{
    QTest::addColumn<GizmoHandle>("handle");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QPointF>("direction");

    // View points run right and down.
    QTest::newRow("x from the front") << GizmoHandle::x << "front" << QPointF(1, 0);
    QTest::newRow("z from the front") << GizmoHandle::z << "front" << QPointF(0, -1);
    QTest::newRow("y from the right") << GizmoHandle::y << "right" << QPointF(1, 0);
}

void GizmoDragTest::arrowFollowsThePointerAlongIt()
{
    QFETCH(GizmoHandle, handle);
    QFETCH(QString, view);
    QFETCH(QPointF, direction);

    const Placement start {3, -4, 2, 0, 0, 0};
    GizmoControl control;
    setUp(control, StageTool::move, start);
    // A view as high as makes the arrow, square to the line of sight, show 2 points a millimetre.
    const Camera camera = MeshScene::camera(cube(), view);
    const double depth
        = (GizmoControl::rootPoint(control.pivot()) - camera.position).dot(camera.forward());
    const double side = 4 * depth * std::tan(Camera::fieldOfView * std::numbers::pi / 360);
    const ViewProjection projection(camera, {side, side}, control.bounds());

    const QPointF press = onScreen(projection, arrowPoint(control, handle, 0.5));
    QVERIFY(control.beginDrag(press, projection));
    const GizmoControl::Drag drag = *control.drag();
    QCOMPARE(drag.handle, handle);
    QVERIFY2(near(drag.scale, 0.5, 1e-9), QByteArray::number(drag.scale));
    QVERIFY(near(drag.direction.x(), direction.x(), 1e-9));
    QVERIFY(near(drag.direction.y(), direction.y(), 1e-9));
    QVERIFY(!drag.axis);

    // 100 points along the arrow: 50 mm along its axis, nothing else.
    const std::optional<Placement> along = control.moveDrag(press + direction * 100, projection);
    QVERIFY(along);
    QCOMPARE(*along, control.placement());
    QVERIFY2(near(fieldOf(*along, handle), fieldOf(start, handle) + 50, 1e-9), text(*along));
    for (GizmoHandle other : GizmoHandles::all()) {
        if (other != handle)
            QCOMPARE(fieldOf(*along, other), fieldOf(start, other));
    }
    // 100 points across it: back where the drag started.
    const QPointF across(-direction.y(), direction.x());
    control.moveDrag(press + across * 100, projection);
    QVERIFY2(near(fieldOf(control.placement(), handle), fieldOf(start, handle), 1e-9),
        text(control.placement()));
    // Each step counts from the press: a second 100 points along is 50 mm again, not 100.
    control.moveDrag(press + direction * 60, projection);
    control.moveDrag(press + direction * 100, projection);
    QVERIFY(near(fieldOf(control.placement(), handle), fieldOf(start, handle) + 50, 1e-9));
    QCOMPARE(control.endDrag(), start);
}

void GizmoDragTest::ringFollowsAFullTurn_data()
{
    QTest::addColumn<double>("step");

    QTest::newRow("counter-clockwise") << 17.0;
    QTest::newRow("clockwise") << -17.0;
}

void GizmoDragTest::ringFollowsAFullTurn()
{
    QFETCH(double, step);

    const Placement start {5, -3, 0, 30, 0, 0};
    GizmoControl control;
    setUp(control, StageTool::rotate, start);
    const ViewProjection view = viewOf(control, "top", {400, 400});
    QVERIFY(control.beginDrag(onScreen(view, ringPoint(control, GizmoHandle::yaw, 10)), view));
    QCOMPARE(control.drag()->handle, GizmoHandle::yaw);

    // 22 steps of 17 degrees: 374 degrees round. Past 180 the angle jumps to the other sign.
    double last = 0;
    for (int k = 1; k <= 22; ++k) {
        const std::optional<Placement> now = control.moveDrag(
            onScreen(view, ringPoint(control, GizmoHandle::yaw, 10 + k * step)), view);
        QVERIFY(now);
        const double angle = now->yaw - start.yaw;
        QVERIFY2(near(angle, wrapped(k * step), 1e-6), QByteArray::number(angle));
        if (k * std::abs(step) < 180)
            QVERIFY(angle * step > 0);
        else if (k * std::abs(step) < 360)
            QVERIFY(angle * step < 0);
        QCOMPARE(GizmoHandles::changed(start, GizmoHandle::yaw, angle), *now);
        last = angle;
    }
    QVERIFY(near(last, 14 * (step > 0 ? 1 : -1), 1e-6));
    QVERIFY(near(control.placement().yaw, start.yaw + last, 1e-9));
    QCOMPARE(control.endDrag(), start);
}

void GizmoDragTest::yawKeepsTheHeight()
{
    const Placement start {3, -2, 5, 0, 20, 10};
    GizmoControl control;
    setUp(control, StageTool::rotate, start);
    const ViewProjection view = viewOf(control, "top", {400, 400});
    const double height = control.scene()->part.at(2, 3);
    QVERIFY(near(PlacedPart::lowest(*control.scene()), 5, 1e-4));

    QVERIFY(control.beginDrag(onScreen(view, ringPoint(control, GizmoHandle::yaw, 10)), view));
    QCOMPARE(control.drag()->handle, GizmoHandle::yaw);
    for (int k = 1; k <= 9; ++k) {
        QVERIFY(control.moveDrag(
            onScreen(view, ringPoint(control, GizmoHandle::yaw, 10 + 40 * k)), view));
        QVERIFY(near(control.placement().yaw, wrapped(40 * k), 1e-6));
        QCOMPARE(control.scene()->part.at(2, 3), height);
        QVERIFY(near(PlacedPart::lowest(*control.scene()), 5, 1e-4));
    }
}

void GizmoDragTest::pitchAndRollKeepTheLowestPoint_data()
{
    QTest::addColumn<GizmoHandle>("handle");

    QTest::newRow("pitch") << GizmoHandle::pitch;
    QTest::newRow("roll") << GizmoHandle::roll;
}

void GizmoDragTest::pitchAndRollKeepTheLowestPoint()
{
    QFETCH(GizmoHandle, handle);

    const Placement start {4, 1, 5, 15, 0, 0};
    GizmoControl control;
    setUp(control, StageTool::rotate, start);
    const ViewProjection view = viewOf(control, "iso", {600, 600});
    QVERIFY(control.beginDrag(onScreen(view, ringPoint(control, handle, 60)), view));
    QCOMPARE(control.drag()->handle, handle);
    const Vec3 centre = control.drag()->centre;

    for (int k = 1; k <= 8; ++k) {
        // The ring stays where the drag found it, whatever the lift does to the pivot.
        const Vec3 onRing = centre + (ringPoint(control, handle, 60 + 25 * k) - control.pivot());
        QVERIFY(control.moveDrag(onScreen(view, onRing), view));
        const Placement now = control.placement();
        QVERIFY2(near(fieldOf(now, handle), wrapped(25 * k), 1e-6), text(now));
        const double drop = now.drop(*control.scene()->mesh);
        QVERIFY(near(control.scene()->part.at(2, 3), 5 - drop, 1e-12));
        QVERIFY2(near(PlacedPart::lowest(*control.scene()), 5, 1e-4),
            QByteArray::number(PlacedPart::lowest(*control.scene())));
        QVERIFY(near(control.gizmo()->position, control.pivot(), 0));
        QVERIFY(near(control.pivot().z, 5 - drop, 1e-5));
    }
}

void GizmoDragTest::pressAndReleaseReportsTheStartOnce()
{
    const Placement start {1, 2, 3, 4, 5, 6};
    GizmoControl control;
    setUp(control, StageTool::move, start);
    const ViewProjection view = viewOf(control, "front", {400, 400});
    const QPointF press = onScreen(view, arrowPoint(control, GizmoHandle::x, 0.5));

    QVERIFY(control.beginDrag(press, view));
    QVERIFY(!control.moveDrag(press, view));
    QCOMPARE(control.placement(), start);
    QCOMPARE(control.endDrag(), start);
    QVERIFY(!control.drag());
    QVERIFY(!control.endDrag());
    QVERIFY(!control.moveDrag(press + QPointF(50, 0), view));
    QCOMPARE(control.placement(), start);

    // After a move the release still reports where the drag started.
    QVERIFY(control.beginDrag(press, view));
    QVERIFY(control.moveDrag(press + QPointF(50, 0), view));
    QCOMPARE(control.endDrag(), start);
    QVERIFY(control.placement() != start);
}

void GizmoDragTest::onlyShownHandlesStartADrag_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("arrows");
    QTest::addColumn<bool>("rings");

    QTest::newRow("no tool") << "" << false << false;
    QTest::newRow("move") << "move" << true << false;
    QTest::newRow("rotate") << "rotate" << false << true;
    QTest::newRow("measure") << "measure" << false << false;
    QTest::newRow("paint") << "paint" << false << false;
}

void GizmoDragTest::onlyShownHandlesStartADrag()
{
    QFETCH(QString, tool);
    QFETCH(bool, arrows);
    QFETCH(bool, rings);

    // From the iso corner and from the mirrored corner at the front left, where every handle
    // shows clear of the others.
    Camera mirrored = MeshScene::camera(cube(), "iso");
    mirrored.position.x = -mirrored.position.x;
    for (const Camera &camera : {MeshScene::camera(cube(), "iso"), mirrored}) {
        GizmoControl control;
        setUp(control, StageToolValues::fromRawValue(tool), {});
        const ViewProjection view(camera, {500, 500}, control.bounds());
        for (GizmoHandle handle : GizmoHandles::all()) {
            const QPointF press = onScreen(view, pressPoint(control, handle));
            const bool shown = GizmoHandles::isTurn(handle) ? rings : arrows;
            const QByteArray where = GizmoHandles::text(handle).toUtf8() + " from "
                + QByteArray::number(camera.position.x);
            QVERIFY2(control.beginDrag(press, view) == shown, where);
            if (shown) {
                QVERIFY2(control.drag()->handle == handle, where);
                QCOMPARE(control.endDrag(), Placement {});
            }
            QVERIFY(!control.drag());
        }
    }
}

void GizmoDragTest::ringAboveItsHorizonTurnsNothing()
{
    // From the front the eye stands level with the middle of the part: the bed's plane runs to a
    // horizon across the middle of the view, and above it the pointer's ray never meets it.
    const Placement start {0, 0, 0, 10, 0, 0};
    GizmoControl control;
    setUp(control, StageTool::rotate, start);
    const ViewProjection view = viewOf(control, "front", {400, 400});
    const QPointF press = onScreen(view, ringPoint(control, GizmoHandle::yaw, -60));
    QVERIFY(press.y() > 200);
    QVERIFY(control.beginDrag(press, view));
    QCOMPARE(control.drag()->handle, GizmoHandle::yaw);

    // Below the horizon the ring turns with the pointer.
    QVERIFY(control.moveDrag(onScreen(view, ringPoint(control, GizmoHandle::yaw, -80)), view));
    QVERIFY(near(control.placement().yaw, start.yaw - 20, 1e-6));
    // Above it the line through the pointer meets the plane behind the eye; taken as a plane
    // point it would turn the part against the pointer.
    const Placement before = control.placement();
    for (const QPointF above : {QPointF(press.x(), 20), QPointF(50, 150), QPointF(350, 199)}) {
        QVERIFY(!GizmoControl::planePoint(control.pivot(), {0, 0, 1}, above, view));
        QVERIFY(!control.moveDrag(above, view));
        QCOMPARE(control.placement(), before);
    }
    QCOMPARE(control.endDrag(), start);
}

void GizmoDragTest::planePoint()
{
    GizmoControl control;
    setUp(control, std::nullopt, {});
    const ViewProjection view = viewOf(control, "iso", {400, 300});
    // The point under the pointer, on a plane through it in any direction but along the ray.
    const Vec3 point {7, -4, 3};
    const QPointF seen = onScreen(view, point);
    for (const Vec3 normal : {Vec3 {0, 0, 1}, Vec3 {1, 0, 0}, Vec3 {0.3, -0.8, 0.5}}) {
        const std::optional<Vec3> found = GizmoControl::planePoint(point, normal, seen, view);
        QVERIFY(found);
        QVERIFY(near(*found, point, 1e-6));
    }
    // A ray that runs along the plane meets it nowhere.
    const Mat4 toModel = *StageScene::world().inverted();
    const Vec3 along = toModel.mapVector(view.ray(seen).direction);
    const Vec3 across = along.cross({0, 0, 1}).normalized();
    QVERIFY(!GizmoControl::planePoint(point, across, seen, view));
    // rootPoint is "world": model Z up is scene Y up, model Y is scene −Z.
    QVERIFY(near(GizmoControl::rootPoint({1, 2, 3}), {1, 3, -2}, 1e-12));
}

TOLVAN_TEST_MAIN(GizmoDragTest)
#include "tst_gizmodrag.moc"
