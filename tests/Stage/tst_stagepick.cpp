// Measuring and paint clicks on parts of known shape: the vertex, edge and face snaps and their
// tolerances, ties, misses, paint picks through the drawn elements, hits from inside the part
// and on back faces, and a part moved and turned after its tree was built.

#include "TolvanTest.h"

#include "../Meshes/BoxMesh.h"
#include "PartScene.h"

#include "WexaCore/Stage/NamedView.h"
#include "WexaCore/Stage/StagePick.h"

#include <QLineF>

#include <cmath>

namespace {

constexpr QSizeF viewSize {400, 400};

bool near(Vec3 a, Vec3 b, double tolerance)
{
    return (a - b).length() <= tolerance;
}

QByteArray text(Vec3 v)
{
    return QByteArray::number(v.x) + ", " + QByteArray::number(v.y) + ", "
        + QByteArray::number(v.z);
}

QPointF shown(const ViewProjection &view, Vec3 scene)
{
    const std::optional<Vec3> at = view.project(scene);
    return at ? QPointF(at->x, at->y) : QPointF(-1, -1);
}

Camera lookingAt(Vec3 position, Vec3 target)
{
    Camera camera;
    camera.position = position;
    camera.target = target;
    return camera;
}

// A scene, its tree and a view of it.
struct Stage
{
    StageScene scene;
    std::shared_ptr<const TriangleTree> tree;

    explicit Stage(StageScene s)
        : scene(std::move(s))
        , tree(TriangleTree::build(scene.mesh))
    { }
    ViewProjection view(const Camera &camera) const
    {
        return ViewProjection(camera, viewSize, scene.bounds());
    }
    std::optional<MeasurePoint> measure(const ViewProjection &view, QPointF click) const
    {
        return StagePick::measure(scene, *tree, view, click);
    }
    std::optional<qint64> paint(const ViewProjection &view, QPointF click) const
    {
        return StagePick::paint(scene, *tree, view, click);
    }
};

// Triangles given in scene coordinates, held as the mesh of a scene whose part is untouched and
// unshifted, so that scene (x, y, z) is mesh (x, −z, y).
StageScene sceneTriangles(std::initializer_list<Vec3> corners)
{
    std::vector<float> positions;
    for (const Vec3 &c : corners)
        positions.insert(positions.end(), {float(c.x), float(-c.z), float(c.y)});
    StageScene scene;
    scene.mesh = std::make_shared<const StlMesh>(std::move(positions));
    return scene;
}

Vec3 position(const MeasurePoint &pick)
{
    return Vec3::of(pick.position);
}

Vec3 normal(const MeasurePoint &pick)
{
    return Vec3::of(pick.normal);
}

} // namespace

Q_DECLARE_METATYPE(PickKind)

namespace QTest {
template <> char *toString(const PickKind &kind)
{
    return qstrdup(qPrintable(PickKinds::text(kind)));
}
} // namespace QTest

class StagePickTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void snaps_data();
    void snaps();
    void noEdgeSnapFarFromCorners();
    void tiesGoToTheFirstTriangle_data();
    void tiesGoToTheFirstTriangle();
    void missesAndMissingMeshesPickNothing();
    void paintPicksTheTriangleUnderTheClick();
    void paintPicksThroughTheColourElements();
    void nearestHitWinsAlongTheRay();
    void hitsFromInsideThePart();
    void hitsABackFace();
    void looksThroughAHole();
    void movedAndTurnedPartPicksWithTheSameTree();
};

// A 20 mm cube seen straight from the front, with the eye off to the left and above, so that the
// edges running back from the cube's front bottom left corner lead away from the clicks beside
// it. The corner is at scene (−10, 0, 10); the front face faces +Z.
void StagePickTest::snaps_data()
{
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<PickKind>("kind");

    QTest::newRow("a few points off the corner") << QPointF(3, -2) << PickKind::point;
    QTest::newRow("9 points along the bottom edge, 2 above it") << QPointF(9, -2) << PickKind::edge;
    QTest::newRow("5 points above the bottom edge") << QPointF(10, -5) << PickKind::edge;
    QTest::newRow("7 points above the bottom edge") << QPointF(10, -7) << PickKind::face;
    QTest::newRow("5 points right of the left edge") << QPointF(5, -10) << PickKind::edge;
    QTest::newRow("7 points right of the left edge") << QPointF(7, -10) << PickKind::face;
}

void StagePickTest::snaps()
{
    QFETCH(QPointF, offset);
    QFETCH(PickKind, kind);

    const Stage stage(PartScene::standing(BoxMesh::box({0, 0, 0}, {20, 20, 20})));
    const ViewProjection view = stage.view(lookingAt({-15, 10, 60}, {-15, 10, 0}));
    const Vec3 corner {-10, 0, 10};
    const QPointF click = shown(view, corner) + offset;
    const std::optional<StagePick::SurfaceHit> surface
        = StagePick::hit(stage.scene, *stage.tree, view, click);
    QVERIFY(surface);
    QVERIFY2(std::abs(surface->point.z - 10) < 1e-9, text(surface->point));
    const double u = view.unitsPerPoint();
    if (kind != PickKind::point) {
        // The click is too far from the corner on screen for a vertex snap, but the surface point
        // is near enough to it in millimetres for its edges to snap.
        QVERIFY(QLineF(click, shown(view, corner)).length() > MeasureSnap::vertexPoints);
        QVERIFY((surface->point - corner).length() <= MeasureSnap::edgeMillimetres * u);
    }

    const std::optional<MeasurePoint> pick = stage.measure(view, click);
    QVERIFY(pick);
    QCOMPARE(pick->kind, kind);
    QVERIFY2(near(normal(*pick), {0, 0, 1}, 1e-6), text(normal(*pick)));
    Vec3 expected = surface->point;
    if (kind == PickKind::point)
        expected = corner;
    else if (kind == PickKind::edge && offset.y() > -10)
        expected = {surface->point.x, 0, 10};
    else if (kind == PickKind::edge)
        expected = {-10, surface->point.y, 10};
    QVERIFY2(
        near(position(*pick), expected, 1e-4), text(position(*pick)) + " not " + text(expected));
}

// A click 3 points above the middle of the 200 mm bottom edge of a long box: that edge's two
// triangles have their corners 100 mm away, so nothing snaps.
void StagePickTest::noEdgeSnapFarFromCorners()
{
    const Stage stage(PartScene::standing(BoxMesh::box({0, 0, 0}, {200, 20, 20})));
    const ViewProjection view
        = stage.view(MeshScene::camera(*stage.scene.mesh, QStringLiteral("front")));
    const QPointF click = shown(view, {0, 0, 10}) + QPointF(0, -3);
    const std::optional<MeasurePoint> pick = stage.measure(view, click);
    QVERIFY(pick);
    QCOMPARE(pick->kind, PickKind::face);
    QVERIFY(std::abs(pick->position[1] - 3 * view.unitsPerPoint()) < view.unitsPerPoint());
}

// Two triangles, one 0.5 mm behind the other, each with a corner (or an edge) on the line of
// sight through the middle of the view, so both project to the very same spot and lie at the
// same distance from the click: the one of the lower triangle index wins, whichever is nearer
// the eye.
void StagePickTest::tiesGoToTheFirstTriangle_data()
{
    QTest::addColumn<bool>("frontFirst");
    QTest::addColumn<PickKind>("kind");
    QTest::addColumn<double>("depth");

    QTest::newRow("vertices, the front one first") << true << PickKind::point << 10.0;
    QTest::newRow("vertices, the hidden one first") << false << PickKind::point << 9.5;
    QTest::newRow("edges, the front one first") << true << PickKind::edge << 10.0;
    QTest::newRow("edges, the hidden one first") << false << PickKind::edge << 9.5;
}

void StagePickTest::tiesGoToTheFirstTriangle()
{
    QFETCH(bool, frontFirst);
    QFETCH(PickKind, kind);
    QFETCH(double, depth);

    const bool vertex = kind == PickKind::point;
    // The vertices: right-angled corners at (0, 10) in front and behind. The edges: horizontal
    // bottom and top edges through (0, 10), too short for a vertex snap and with corners near
    // enough for an edge snap.
    const Vec3 front[3] = {{0, 10, 10}, {1, 10, 10}, {0, 11, 10}};
    const Vec3 back[3] = {{0, 10, 9.5}, {-1, 10, 9.5}, {0, 9, 9.5}};
    const Vec3 frontEdge[3] = {{-0.6, 10, 10}, {0.6, 10, 10}, {0, 12, 10}};
    const Vec3 backEdge[3] = {{-0.6, 10, 9.5}, {0.6, 10, 9.5}, {0, 8, 9.5}};
    const Vec3 *a = vertex ? front : frontEdge;
    const Vec3 *b = vertex ? back : backEdge;
    if (!frontFirst)
        std::swap(a, b);
    const Stage stage(sceneTriangles({a[0], a[1], a[2], b[0], b[1], b[2]}));
    const ViewProjection view = stage.view(lookingAt({0, 10, 60}, {0, 10, 0}));
    QCOMPARE(shown(view, {0, 10, 10}), shown(view, {0, 10, 9.5}));
    const QPointF click = shown(view, {0, 10, 10}) + (vertex ? QPointF(2, -2) : QPointF(0, -3));

    const std::optional<MeasurePoint> pick = stage.measure(view, click);
    QVERIFY(pick);
    QCOMPARE(pick->kind, kind);
    QVERIFY2(near(position(*pick), {0, 10, depth}, vertex ? 1e-6 : 1e-3), text(position(*pick)));
}

void StagePickTest::missesAndMissingMeshesPickNothing()
{
    const Stage stage(PartScene::standing(BoxMesh::box({0, 0, 0}, {20, 20, 20})));
    const ViewProjection view = stage.view(stage.scene.camera);
    const QPointF centre(200, 200);
    QVERIFY(stage.measure(view, centre));
    QVERIFY(!stage.measure(view, {2, 2}));
    QVERIFY(!stage.paint(view, {2, 2}));

    StageScene empty = stage.scene;
    empty.mesh.reset();
    QVERIFY(!StagePick::measure(empty, *stage.tree, view, centre));
    QVERIFY(!StagePick::paint(empty, *stage.tree, view, centre));
    QVERIFY(!StagePick::elementTriangle(empty, 0, 0));

    // A tree still standing for the previous build picks nothing on the new one.
    StageScene rebuilt = stage.scene;
    rebuilt.mesh = std::make_shared<const StlMesh>(*stage.scene.mesh);
    QVERIFY(!StagePick::measure(rebuilt, *stage.tree, view, centre));
    QVERIFY(!StagePick::paint(rebuilt, *stage.tree, view, centre));
}

// The front face of a cube is triangles 4 (lower left) and 5 (upper right).
void StagePickTest::paintPicksTheTriangleUnderTheClick()
{
    const Stage stage(PartScene::standing(BoxMesh::box({0, 0, 0}, {20, 20, 20})));
    const ViewProjection view
        = stage.view(MeshScene::camera(*stage.scene.mesh, QStringLiteral("front")));
    QCOMPARE(stage.paint(view, shown(view, {-5, 5, 10})), std::optional<qint64>(4));
    QCOMPARE(stage.paint(view, shown(view, {5, 15, 10})), std::optional<qint64>(5));
    // One uncoloured element: face f is triangle f.
    QCOMPARE(StagePick::elementTriangle(stage.scene, 0, 5), std::optional<qint64>(5));
    QCOMPARE(StagePick::elementTriangle(stage.scene, 0, 11), std::optional<qint64>(11));
    QVERIFY(!StagePick::elementTriangle(stage.scene, 0, 12));
    QVERIFY(!StagePick::elementTriangle(stage.scene, 1, 0));
    QVERIFY(!StagePick::elementTriangle(stage.scene, -1, 0));
}

void StagePickTest::paintPicksThroughTheColourElements()
{
    StageScene scene = PartScene::standing(BoxMesh::box({0, 0, 0}, {20, 20, 20}));
    // Triangles 5 and 7 painted red: the uncoloured rest is element 0, red is element 1.
    scene.groups = {{std::nullopt, {0, 1, 2, 3, 4, 6, 8, 9, 10, 11}}, {RGB(255, 0, 0), {5, 7}}};
    const Stage stage(scene);
    const ViewProjection view
        = stage.view(MeshScene::camera(*stage.scene.mesh, QStringLiteral("front")));
    const std::optional<qint64> painted = stage.paint(view, shown(view, {5, 15, 10}));
    QCOMPARE(painted, std::optional<qint64>(5));
    QCOMPARE(StagePick::elementTriangle(stage.scene, 1, 0), painted);
    QCOMPARE(StagePick::elementTriangle(stage.scene, 1, 1), std::optional<qint64>(7));
    QCOMPARE(StagePick::elementTriangle(stage.scene, 0, 5), std::optional<qint64>(6));
    QCOMPARE(StagePick::elementTriangle(stage.scene, 0, 9), std::optional<qint64>(11));
    QVERIFY(!StagePick::elementTriangle(stage.scene, 0, 10));
    QVERIFY(!StagePick::elementTriangle(stage.scene, 1, 2));
    QVERIFY(!StagePick::elementTriangle(stage.scene, 2, 0));
}

// Two cubes, the one behind first in the mesh: the click gets the front one's face, the nearest
// along the ray, and where only the back one shows, the back one's.
void StagePickTest::nearestHitWinsAlongTheRay()
{
    std::vector<float> positions;
    BoxMesh::append(positions, {5, 20, 0}, {15, 30, 10});
    BoxMesh::append(positions, {0, 0, 0}, {10, 10, 10});
    const Stage stage(PartScene::standing(StlMesh(std::move(positions))));
    // Standing, the front cube spans x −7.5 to 2.5 and its front face is at z = 15.
    const ViewProjection view
        = stage.view(MeshScene::camera(*stage.scene.mesh, QStringLiteral("front")));
    const std::optional<MeasurePoint> front = stage.measure(view, shown(view, {-2.5, 5, 15}));
    QVERIFY(front);
    QCOMPARE(front->kind, PickKind::face);
    QVERIFY2(near(position(*front), {-2.5, 5, 15}, 1e-4), text(position(*front)));
    QCOMPARE(stage.paint(view, shown(view, {-5, 2.5, 15})), std::optional<qint64>(12 + 4));
    // The back cube's front face, at z = −5, beside the front cube.
    QCOMPARE(stage.paint(view, shown(view, {5, 1.5, -5})), std::optional<qint64>(4));
}

// The eye inside a 40 mm cube sees the inside of its back wall: the pick is on the wall, with
// the wall's own normal, which points away from the eye.
void StagePickTest::hitsFromInsideThePart()
{
    const Stage stage(PartScene::standing(BoxMesh::box({0, 0, 0}, {40, 40, 40})));
    const ViewProjection view = stage.view(lookingAt({0, 20, 0}, {0, 20, -10}));
    const std::optional<MeasurePoint> pick = stage.measure(view, {200, 200});
    QVERIFY(pick);
    QCOMPARE(pick->kind, PickKind::face);
    QVERIFY2(near(position(*pick), {0, 20, -20}, 1e-4), text(position(*pick)));
    QVERIFY2(near(normal(*pick), {0, 0, -1}, 1e-6), text(normal(*pick)));
    // Below and left of the middle of the back wall: the wall's triangle 6.
    QCOMPARE(stage.paint(view, {150, 250}), std::optional<qint64>(6));
}

// A lone triangle whose front faces away from the eye is hit all the same.
void StagePickTest::hitsABackFace()
{
    const Stage stage(sceneTriangles({{0, 0, 0}, {0, 10, 0}, {10, 0, 0}}));
    const ViewProjection view = stage.view(lookingAt({3, 3, 40}, {3, 3, 0}));
    const Vec3 face = (Vec3 {0, 10, 0} - Vec3 {}).cross(Vec3 {10, 0, 0} - Vec3 {});
    QVERIFY(face.z < 0);
    const std::optional<MeasurePoint> pick = stage.measure(view, {200, 200});
    QVERIFY(pick);
    QCOMPARE(pick->kind, PickKind::face);
    QVERIFY2(near(position(*pick), {3, 3, 0}, 1e-4), text(position(*pick)));
    QVERIFY2(near(normal(*pick), {0, 0, -1}, 1e-6), text(normal(*pick)));
    QCOMPARE(stage.paint(view, {200, 200}), std::optional<qint64>(0));
}

// A 20 mm cube with a 10 mm square hole from front to back, made of four bars, seen from the
// front down the hole: through its middle nothing is hit; just inside its left side the ray
// spreads out onto the hole's left wall.
void StagePickTest::looksThroughAHole()
{
    std::vector<float> positions;
    BoxMesh::append(positions, {0, 0, 0}, {5, 20, 20});
    BoxMesh::append(positions, {15, 0, 0}, {20, 20, 20});
    BoxMesh::append(positions, {5, 0, 0}, {15, 20, 5});
    BoxMesh::append(positions, {5, 0, 15}, {15, 20, 20});
    const Stage stage(PartScene::standing(StlMesh(std::move(positions))));
    const ViewProjection view
        = stage.view(MeshScene::camera(*stage.scene.mesh, QStringLiteral("front")));
    QVERIFY(!stage.measure(view, shown(view, {0, 10, 10})));
    QVERIFY(!stage.paint(view, shown(view, {0, 10, 10})));

    const QPointF inside = shown(view, {-4.5, 10, 10});
    const std::optional<MeasurePoint> pick = stage.measure(view, inside);
    QVERIFY(pick);
    QCOMPARE(pick->kind, PickKind::face);
    QVERIFY2(std::abs(pick->position[0] + 5) < 1e-4, text(position(*pick)));
    QVERIFY(pick->position[2] < 10 && pick->position[2] > -10);
    QVERIFY2(near(normal(*pick), {1, 0, 0}, 1e-6), text(normal(*pick)));
    // The left bar's +x side is its triangles 10 and 11.
    const std::optional<qint64> painted = stage.paint(view, inside);
    QVERIFY(painted == 10 || painted == 11);
}

// The part shifted 30 mm along the bed and turned 45 degrees: the same tree picks the turned
// corner, the turned face's normal and its triangle.
void StagePickTest::movedAndTurnedPartPicksWithTheSameTree()
{
    Stage stage(PartScene::standing(BoxMesh::box({0, 0, 0}, {20, 20, 20})));
    stage.scene.part = Mat4::translation({30, 0, 0}) * Mat4::rotationZ(M_PI / 4);
    const Mat4 toScene = stage.scene.meshToScene();
    // The mesh's corner (20, 0, 20) ends at model (30 + 10√2, 0, 20), scene (44.1, 20, 0).
    const Vec3 corner = toScene.map({20, 0, 20});
    QVERIFY2(near(corner, {30 + 10 * std::sqrt(2.0), 20, 0}, 1e-9), text(corner));
    Camera camera;
    camera.target = {30, 10, 0};
    camera.position = camera.target + NamedView::of(QStringLiteral("iso")).direction * 80;
    const ViewProjection view = stage.view(camera);

    const std::optional<MeasurePoint> pick
        = stage.measure(view, shown(view, corner) + QPointF(-2, 1));
    QVERIFY(pick);
    QCOMPARE(pick->kind, PickKind::point);
    QVERIFY2(near(position(*pick), corner, 1e-4), text(position(*pick)));

    // The middle of the top face: normal straight up in the scene, one of the top triangles.
    const Vec3 top = toScene.map({10, 10, 20});
    const std::optional<MeasurePoint> face = stage.measure(view, shown(view, top));
    QVERIFY(face);
    QCOMPARE(face->kind, PickKind::face);
    QVERIFY2(near(position(*face), top, 1e-4), text(position(*face)));
    QVERIFY2(near(normal(*face), {0, 1, 0}, 1e-6), text(normal(*face)));
    // The front face of the turned cube (mesh y = 0) now faces model (½√2, −½√2, 0).
    const Vec3 side = toScene.map({10, 0, 10});
    const std::optional<MeasurePoint> turned = stage.measure(view, shown(view, side));
    QVERIFY(turned);
    QVERIFY2(
        near(normal(*turned), {std::sqrt(0.5), 0, std::sqrt(0.5)}, 1e-6), text(normal(*turned)));
    // Below the face's diagonal: its triangle 4.
    QCOMPARE(stage.paint(view, shown(view, side + Vec3 {0, -5, 0})), std::optional<qint64>(4));
}

TOLVAN_TEST_MAIN(StagePickTest)
#include "tst_stagepick.moc"
