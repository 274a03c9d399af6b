// The gizmo's handles and the placing of the part: sizes from the part's box, the handles'
// names, axes, colours and shapes, which group shows for which tool, and the part shown exactly
// where the export puts it.

#include "TolvanTest.h"

#include "../Meshes/BoxMesh.h"
#include "PlacedPart.h"

#include "WexaCore/Stage/GizmoControl.h"
#include "WexaCore/Stage/MeshSceneGizmo.h"

#include <cmath>
#include <numbers>

namespace {

bool near(Vec3 a, Vec3 b, double tolerance)
{
    return (a - b).length() <= tolerance;
}

QByteArray text(Vec3 v)
{
    return QByteArray::number(v.x) + ", " + QByteArray::number(v.y) + ", "
        + QByteArray::number(v.z);
}

// The volume a closed mesh encloses: positive when its faces point outward.
double signedVolume(const StlMesh &mesh)
{
    const std::vector<float> &p = mesh.positions();
    double volume = 0;
    for (size_t i = 0; i + 8 < p.size(); i += 9) {
        const Vec3 a {p[i], p[i + 1], p[i + 2]};
        const Vec3 b {p[i + 3], p[i + 4], p[i + 5]};
        const Vec3 c {p[i + 6], p[i + 7], p[i + 8]};
        volume += a.dot(b.cross(c)) / 6;
    }
    return volume;
}

// The share of a circle's area that a regular polygon of n corners on it covers.
double polygonShare(int n)
{
    return n * std::sin(2 * std::numbers::pi / n) / (2 * std::numbers::pi);
}

// A slab with a tower on its left end and a step at its back, its box's bottom corner at
// `low`: no turn or mirror of it looks like another.
StlMesh lopsided(std::array<float, 3> low)
{
    const auto at = [&low](float x, float y, float z) {
        return std::array<float, 3> {low[0] + x, low[1] + y, low[2] + z};
    };
    std::vector<float> positions;
    BoxMesh::append(positions, at(0, 0, 0), at(30, 12, 4));
    BoxMesh::append(positions, at(0, 0, 4), at(6, 12, 21));
    BoxMesh::append(positions, at(6, 8, 4), at(30, 12, 9));
    return StlMesh(std::move(positions));
}

const Gizmo::Handle &handleOf(const Gizmo &gizmo, GizmoHandle handle)
{
    for (const Gizmo::Handle &each : gizmo.handles) {
        if (each.handle == handle)
            return each;
    }
    qFatal("The gizmo lacks a handle.");
}

} // namespace

Q_DECLARE_METATYPE(Vec3)
Q_DECLARE_METATYPE(GizmoHandle)
Q_DECLARE_METATYPE(Gizmo::Group)
Q_DECLARE_METATYPE(RGB)
Q_DECLARE_METATYPE(Placement)

class GizmoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizes_data();
    void sizes();
    void handles_data();
    void handles();
    void handleTexts_data();
    void handleTexts();
    void shapesFaceOutward();
    void toolShowsItsGroup_data();
    void toolShowsItsGroup();
    void partShownIsPartExported_data();
    void partShownIsPartExported();
    void gizmoFollowsThePartButNeverTurns();
    void boundsHoldTheShownHandles();
};

void GizmoTest::sizes_data()
{
    QTest::addColumn<Vec3>("size");
    QTest::addColumn<float>("length");
    QTest::addColumn<float>("thickness");
    QTest::addColumn<float>("ringRadius");

    // 10 × 1.15 is below the shortest arrow; 0.008 × 12 is below the thinnest shaft.
    QTest::newRow("10 mm part") << Vec3 {10, 10, 10} << 12.0f << 0.4f << 4.1036297f;
    QTest::newRow("100 mm part") << Vec3 {100, 100, 100} << 115.0f << 0.92f << 44.458519f;
    // 300 × 1.15 is past the longest arrow.
    QTest::newRow("300 mm part") << Vec3 {300, 300, 300} << 240.0f << 1.92f << 134.30889f;
    // A ring keeps a hole of its tube's width.
    QTest::newRow("no size") << Vec3 {} << 12.0f << 0.4f << 0.8f;
    const double nan = std::nan("");
    QTest::newRow("not a number") << Vec3 {nan, nan, nan} << 12.0f << 0.4f << 0.8f;
    QTest::newRow("endless") << Vec3 {HUGE_VAL, HUGE_VAL, HUGE_VAL} << 240.0f << 1.92f << 3.84f;
    // The rings keep inside the framed sphere, which a flat part fills with its footprint and a
    // tall one with its height; the rings stop at 0.88 of the longest arrow.
    QTest::newRow("flat plate") << Vec3 {100, 60, 2} << 115.0f << 0.92f << 60.305832f;
    QTest::newRow("tall post") << Vec3 {10, 10, 100} << 115.0f << 0.92f << 2.3360010f;
    QTest::newRow("rod lying along Y") << Vec3 {4, 100, 4} << 115.0f << 0.92f << 51.625885f;
    QTest::newRow("wide sheet") << Vec3 {1000, 1000, 2} << 240.0f << 1.92f << 211.2f;
}

void GizmoTest::sizes()
{
    QFETCH(Vec3, size);
    QFETCH(float, length);
    QFETCH(float, thickness);
    QFETCH(float, ringRadius);

    const Gizmo gizmo = MeshSceneGizmo::gizmo({size.x, size.y, size.z});
    QCOMPARE(gizmo.length, length);
    QCOMPARE(gizmo.thickness, thickness);
    QCOMPARE(gizmo.ringRadius, ringRadius);

    // The shapes have those sizes: an arrow from the pivot to L with a head 3.2 t wide, rings of
    // radius R and 0.9 R with tubes of radius t.
    const double tolerance = 1e-4 * length;
    const StlMesh &arrow = *handleOf(gizmo, GizmoHandle::y).shape;
    QVERIFY(std::abs(arrow.min()[1]) <= tolerance);
    QVERIFY(std::abs(arrow.max()[1] - length) <= tolerance);
    QVERIFY(std::abs(arrow.max()[0] - 3.2 * thickness) <= tolerance);
    const StlMesh &yaw = *handleOf(gizmo, GizmoHandle::yaw).shape;
    QVERIFY(std::abs(yaw.max()[0] - (ringRadius + thickness)) <= tolerance);
    QVERIFY(std::abs(yaw.max()[1] - thickness) <= tolerance);
    for (GizmoHandle inner : {GizmoHandle::pitch, GizmoHandle::roll}) {
        const StlMesh &ring = *handleOf(gizmo, inner).shape;
        QVERIFY(std::abs(ring.max()[0] - (0.9 * ringRadius + thickness)) <= tolerance);
        QVERIFY(std::abs(ring.min()[0] + (0.9 * ringRadius + thickness)) <= tolerance);
    }
}

void GizmoTest::handles_data()
{
    QTest::addColumn<GizmoHandle>("handle");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Gizmo::Group>("group");
    QTest::addColumn<Vec3>("axis");
    QTest::addColumn<RGB>("colour");

    const auto row
        = [](GizmoHandle handle, const char *name, Gizmo::Group group, Vec3 axis, RGB colour) {
              QTest::newRow(name) << handle << QString::fromLatin1(name) << group << axis << colour;
          };
    row(GizmoHandle::x, "gizmo-x", Gizmo::Group::move, {1, 0, 0}, Gizmo::red);
    row(GizmoHandle::y, "gizmo-y", Gizmo::Group::move, {0, 1, 0}, Gizmo::green);
    row(GizmoHandle::z, "gizmo-z", Gizmo::Group::move, {0, 0, 1}, Gizmo::blue);
    row(GizmoHandle::yaw, "gizmo-yaw", Gizmo::Group::rotate, {0, 0, 1}, Gizmo::blue);
    row(GizmoHandle::pitch, "gizmo-pitch", Gizmo::Group::rotate, {1, 0, 0}, Gizmo::red);
    row(GizmoHandle::roll, "gizmo-roll", Gizmo::Group::rotate, {0, 1, 0}, Gizmo::green);
}

void GizmoTest::handles()
{
    QFETCH(GizmoHandle, handle);
    QFETCH(QString, name);
    QFETCH(Gizmo::Group, group);
    QFETCH(Vec3, axis);
    QFETCH(RGB, colour);

    const Gizmo gizmo = MeshSceneGizmo::gizmo({40, 40, 40});
    QCOMPARE(gizmo.handles.size(), size_t(6));
    const Gizmo::Handle &found = handleOf(gizmo, handle);
    QCOMPARE(found.name(), name);
    QCOMPARE(found.group(), group);
    QVERIFY(found.colour == colour);
    QVERIFY(near(GizmoHandles::axis(handle), axis, 0));
    // Arrows are built along +Y and rings around Y: the turn takes +Y onto the handle's axis
    // (a ring either way round).
    const Vec3 turned = found.transform.mapVector({0, 1, 0});
    const bool ring = group == Gizmo::Group::rotate;
    QVERIFY2(near(turned, axis, 1e-12) || (ring && near(turned, -axis, 1e-12)), text(turned));
    // The handle's shape stands at the gizmo's origin.
    QVERIFY(near(found.transform.map({}), {}, 0));
}

void GizmoTest::handleTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("handle");
    QTest::addColumn<bool>("turns");
    QTest::addColumn<Vec3>("axis");

    QTest::newRow("x") << "x" << int(GizmoHandle::x) << false << Vec3 {};
    QTest::newRow("y") << "y" << int(GizmoHandle::y) << false << Vec3 {};
    QTest::newRow("z") << "z" << int(GizmoHandle::z) << false << Vec3 {};
    QTest::newRow("yaw") << "yaw" << int(GizmoHandle::yaw) << true << Vec3 {0, 0, 1};
    QTest::newRow("pitch") << "pitch" << int(GizmoHandle::pitch) << true << Vec3 {1, 0, 0};
    QTest::newRow("roll") << "roll" << int(GizmoHandle::roll) << true << Vec3 {0, 1, 0};
    // Only the text after "gizmo-", exactly: no group, no full name, no other letter case.
    QTest::newRow("group") << "rotate" << -1 << false << Vec3 {};
    QTest::newRow("full name") << "gizmo-x" << -1 << false << Vec3 {};
    QTest::newRow("upper case") << "Yaw" << -1 << false << Vec3 {};
    QTest::newRow("empty") << "" << -1 << false << Vec3 {};
}

void GizmoTest::handleTexts()
{
    QFETCH(QString, text);
    QFETCH(int, handle);
    QFETCH(bool, turns);
    QFETCH(Vec3, axis);

    const std::optional<GizmoHandle> found = GizmoHandles::handle(text);
    QCOMPARE(found ? int(*found) : -1, handle);
    if (found)
        QCOMPARE(GizmoHandles::text(*found), text);
    const std::optional<Vec3> rotation = GizmoHandles::rotationAxis(text);
    QCOMPARE(rotation.has_value(), turns);
    if (rotation)
        QVERIFY(near(*rotation, axis, 0));
}

void GizmoTest::shapesFaceOutward()
{
    // Closed shapes whose faces point outward enclose a positive volume: that of the round
    // shapes they approximate, less what the polygons cut off.
    const float length = 46, radius = 0.4f;
    const double round = polygonShare(Gizmo::roundSegments);
    const double shaft = std::numbers::pi * radius * radius * 0.78 * length;
    const double head = std::numbers::pi * std::pow(3.2 * radius, 2) * 0.22 * length / 3;
    const double arrow = signedVolume(MeshSceneGizmo::axisArrow(length, radius));
    QVERIFY2(std::abs(arrow / ((shaft + head) * round) - 1) < 1e-3, QByteArray::number(arrow));

    const float ringRadius = 40.48f, tube = 0.4f;
    const double torus = 2 * std::numbers::pi * std::numbers::pi * ringRadius * tube * tube;
    const double ring = signedVolume(MeshSceneGizmo::ring(ringRadius, tube));
    const double share = polygonShare(Gizmo::ringSegments) * polygonShare(Gizmo::tubeSegments);
    QVERIFY2(std::abs(ring / (torus * share) - 1) < 1e-2, QByteArray::number(ring));
}

void GizmoTest::toolShowsItsGroup_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("moveShown");
    QTest::addColumn<bool>("rotateShown");

    QTest::newRow("no tool") << "" << false << false << false;
    QTest::newRow("move") << "move" << true << true << false;
    QTest::newRow("rotate") << "rotate" << true << false << true;
    QTest::newRow("measure") << "measure" << true << false << false;
    QTest::newRow("paint") << "paint" << true << false << false;
}

void GizmoTest::toolShowsItsGroup()
{
    QFETCH(QString, tool);
    QFETCH(bool, shown);
    QFETCH(bool, moveShown);
    QFETCH(bool, rotateShown);

    Gizmo gizmo = MeshSceneGizmo::gizmo({20, 20, 20});
    QVERIFY(!gizmo.shown);
    // Every tool from every other: what shows depends on the last tool alone.
    for (const QString &before : {QString(), QStringLiteral("move"), QStringLiteral("rotate")}) {
        gizmo.applyTool(StageToolValues::fromRawValue(before));
        gizmo.applyTool(StageToolValues::fromRawValue(tool));
        QCOMPARE(gizmo.shown, shown);
        QCOMPARE(gizmo.moveShown, moveShown);
        QCOMPARE(gizmo.rotateShown, rotateShown);
        for (const Gizmo::Handle &handle : gizmo.handles) {
            const bool expected = handle.group() == Gizmo::Group::move ? moveShown : rotateShown;
            QCOMPARE(gizmo.isShown(handle), expected);
        }
        QCOMPARE(gizmo.bounds().isEmpty(), !moveShown && !rotateShown);
    }
}

void GizmoTest::partShownIsPartExported_data()
{
    QTest::addColumn<Vec3>("low");
    QTest::addColumn<Placement>("placement");

    const Placement moved {12, -7, 3, 0, 0, 0};
    const Placement yawed {0, 0, 0, 30, 0, 0};
    const Placement tipped {4, 2, 1, 0, 35, -50};
    const Placement everything {-15.5, 8.25, 2, 123, -70, 20};
    const std::pair<const char *, Vec3> meshes[]
        = {{"centred", {-15, -6, 0}}, {"off the origin", {30, -12, 5}}};
    for (const auto &[name, low] : meshes) {
        QTest::addRow("%s, moved", name) << low << moved;
        QTest::addRow("%s, yawed", name) << low << yawed;
        QTest::addRow("%s, pitched and rolled", name) << low << tipped;
        QTest::addRow("%s, every field", name) << low << everything;
    }
}

void GizmoTest::partShownIsPartExported()
{
    QFETCH(Vec3, low);
    QFETCH(Placement, placement);

    const StlMesh mesh = lopsided(low.toFloats());
    GizmoControl control;
    control.setScene(PlacedPart::scene(mesh));
    control.setPlacement(placement);
    const StageScene &scene = *control.scene();

    // The export turns and lifts the part as the stage does but keeps its footprint's own centre,
    // where the stage stands the part on the middle of the bed.
    const StlMesh exported = placement.applied(mesh);
    const Vec3 bedCentre {
        (mesh.min()[0] + mesh.max()[0]) / 2, (mesh.min()[1] + mesh.max()[1]) / 2, 0};
    const Mat4 shown = scene.meshToScene();
    const std::vector<float> &own = mesh.positions();
    const std::vector<float> &out = exported.positions();
    QCOMPARE(own.size(), out.size());
    for (size_t i = 0; i < own.size(); i += 3) {
        const Vec3 seen = shown.map({own[i], own[i + 1], own[i + 2]});
        const Vec3 written
            = StageScene::world().map(Vec3 {out[i], out[i + 1], out[i + 2]} - bedCentre);
        QVERIFY2(near(seen, written, 1e-4), text(seen) + " against " + text(written));
    }
    QVERIFY(std::abs(PlacedPart::lowest(scene) - placement.z) < 1e-4);
}

void GizmoTest::gizmoFollowsThePartButNeverTurns()
{
    const StlMesh mesh = lopsided({-15, -6, 0});
    GizmoControl control;
    QVERIFY(!control.gizmo());
    control.setScene(PlacedPart::scene(mesh));
    control.setTool(StageTool::rotate);
    QVERIFY(control.gizmo());
    const Gizmo untouched = *control.gizmo();

    const Placement placement {7, -3, 2, 40, 25, -15};
    control.setPlacement(placement);
    const double drop = placement.drop(mesh);
    QVERIFY(drop < 0);
    const Vec3 pivot {float(7), float(-3), float(2 - drop)};
    QVERIFY2(near(control.pivot(), pivot, 0), text(control.pivot()));
    const Gizmo &gizmo = *control.gizmo();
    QVERIFY(near(gizmo.position, pivot, 0));
    // The part's origin is the pivot.
    QVERIFY(near(control.scene()->part.map({}), {7, -3, 2 - drop}, 1e-12));
    for (size_t i = 0; i < gizmo.handles.size(); ++i) {
        const Mat4 now = gizmo.handleToModel(gizmo.handles[i]);
        const Mat4 before = untouched.handleToModel(untouched.handles[i]);
        QVERIFY(near(now.map({}), pivot, 0));
        QVERIFY(near(now.mapVector({0, 1, 0}), before.mapVector({0, 1, 0}), 0));
    }
    // A new build's gizmo stands at the same placement's pivot, the tool still applied.
    control.setScene(PlacedPart::scene(mesh));
    QVERIFY(near(control.gizmo()->position, pivot, 0));
    QVERIFY(control.gizmo()->rotateShown);
    // Without a mesh there is no gizmo and the pivot is the placement's own point.
    control.setScene(std::nullopt);
    QVERIFY(!control.gizmo());
    QVERIFY(near(control.pivot(), {7, -3, 2}, 0));
}

void GizmoTest::boundsHoldTheShownHandles()
{
    // A small flat part's arrows and rings reach well past it; the clipping planes must hold them.
    const StlMesh mesh = BoxMesh::box({-2, -2, 0}, {2, 2, 1});
    GizmoControl control;
    control.setScene(PlacedPart::scene(mesh));
    control.setPlacement({10, 5, 0, 0, 0, 0});
    QCOMPARE(control.bounds(), control.scene()->bounds());
    control.setTool(StageTool::move);
    const Box withArrows = control.bounds();
    const double length = control.gizmo()->length;
    for (GizmoHandle arrow : {GizmoHandle::x, GizmoHandle::y, GizmoHandle::z}) {
        const Vec3 tip
            = GizmoControl::rootPoint(control.pivot() + GizmoHandles::axis(arrow) * length);
        Box grown = withArrows;
        grown.include(tip);
        QVERIFY2(grown == withArrows, text(tip));
    }
    control.setTool(StageTool::rotate);
    const Box withRings = control.bounds();
    const double reach = control.gizmo()->ringRadius + control.gizmo()->thickness;
    QVERIFY(std::abs(withRings.max.x - (10 + reach)) < 1e-4);
    QVERIFY(std::abs(withRings.min.z - (-5 - reach)) < 1e-4);
}

TOLVAN_TEST_MAIN(GizmoTest)
#include "tst_gizmo.moc"
