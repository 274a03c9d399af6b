// The triangle tree answers as a pass over every triangle does, on a torus that the real
// OpenSCAD builds (non-convex, so rays meet it up to four times, and rays from inside its tube):
// the nearest hit of random rays, the triangles near random points, and whole measuring picks
// on a turned part. Also: the build on the thread pool, and meshes that stress the build.

#include "TolvanTest.h"

#include "../Meshes/PeerPrograms.h"
#include "PartScene.h"

#include "WexaCore/Stage/NamedView.h"
#include "WexaCore/Stage/StagePick.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

QByteArray text(const std::optional<TriangleTree::Hit> &hit)
{
    return hit ? QByteArray::number(hit->triangle) + " at " + QByteArray::number(hit->t, 'g', 17)
               : QByteArray("no hit");
}

QByteArray text(const std::optional<MeasurePoint> &pick)
{
    if (!pick)
        return "no pick";
    const auto &p = pick->position;
    return PickKinds::text(pick->kind).toUtf8() + " " + QByteArray::number(p[0], 'g', 9) + ", "
        + QByteArray::number(p[1], 'g', 9) + ", " + QByteArray::number(p[2], 'g', 9);
}

double uniform(QRandomGenerator &random, double low, double high)
{
    return low + random.generateDouble() * (high - low);
}

Vec3 direction(QRandomGenerator &random)
{
    while (true) {
        const Vec3 v {uniform(random, -1, 1), uniform(random, -1, 1), uniform(random, -1, 1)};
        if (v.length() > 0.1 && v.length() <= 1)
            return v.normalized();
    }
}

Vec3 meshCorner(const StlMesh &mesh, qint64 triangle, int index)
{
    const float *p = mesh.positions().data() + triangle * 9 + index * 3;
    return {p[0], p[1], p[2]};
}

// A point inside a random triangle of the mesh.
Vec3 onSurface(QRandomGenerator &random, const TriangleTree &tree)
{
    const quint32 t = random.bounded(quint32(tree.mesh()->triangleCount()));
    double u = random.generateDouble(), v = random.generateDouble();
    if (u + v > 1)
        u = 1 - u, v = 1 - v;
    const Vec3 a = tree.corner(t, 0);
    return a + (tree.corner(t, 1) - a) * u + (tree.corner(t, 2) - a) * v;
}

} // namespace

class TriangleTreeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void nearestHitIsThatOfEveryTriangle();
    void slotsHoldEveryTriangleOnce();
    void trianglesNearArePrecisely_data();
    void trianglesNearArePrecisely();
    void measuringPicksAreThoseOfEveryTriangle_data();
    void measuringPicksAreThoseOfEveryTriangle();
    void buildsOnThePool();
    void buildsAwkwardMeshes_data();
    void buildsAwkwardMeshes();

private:
    QTemporaryDir m_folder;
    std::shared_ptr<const TriangleTree> m_torus;
};

// A torus of 20 mm radius around Z and a 6 mm tube: 64 × 32 quads, 4,096 triangles.
void TriangleTreeTest::initTestCase()
{
    const QString stl = m_folder.filePath(QStringLiteral("torus.stl"));
    const QString failure = PeerPrograms::openscad(
        QStringLiteral("rotate_extrude($fn = 64) translate([20, 0]) circle(r = 6, $fn = 32);\n"),
        stl);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    auto mesh = std::make_shared<const StlMesh>(StlMesh::fromData(PeerPrograms::readAll(stl)));
    QCOMPARE(mesh->triangleCount(), 4096);
    m_torus = TriangleTree::build(mesh);
}

void TriangleTreeTest::nearestHitIsThatOfEveryTriangle()
{
    QRandomGenerator random(1234);
    int hits = 0;
    int inside = 0;
    for (int i = 0; i < 3000; ++i) {
        Ray ray;
        switch (i % 3) {
        case 0: // from anywhere around it, in any direction: mostly misses
            ray.origin
                = {uniform(random, -60, 60), uniform(random, -60, 60), uniform(random, -30, 30)};
            ray.direction = direction(random);
            break;
        case 1: // from outside at a point of the surface: through up to four walls
            ray.origin = Vec3 {uniform(random, -80, 80), uniform(random, -80, 80),
                             uniform(random, -40, 40)}
                + direction(random) * 100;
            ray.direction = (onSurface(random, *m_torus) - ray.origin) * uniform(random, 0.1, 3);
            break;
        default: // from within the tube, around its middle circle
        {
            const double angle = uniform(random, 0, 2 * M_PI);
            ray.origin = Vec3 {20 * std::cos(angle), 20 * std::sin(angle), 0}
                + direction(random) * uniform(random, 0, 5);
            ray.direction = direction(random);
            ++inside;
        }
        }
        const auto expected = PartScene::everyTriangle(*m_torus->mesh(), ray);
        const auto found = m_torus->closestHit(ray);
        QVERIFY2(found == expected, text(found) + " instead of " + text(expected));
        hits += expected ? 1 : 0;
    }
    // The rays did meet the part, and every ray from inside the tube hits its wall.
    QVERIFY(hits > 2000);
    QVERIFY(inside == 1000);
}

void TriangleTreeTest::slotsHoldEveryTriangleOnce()
{
    const StlMesh &mesh = *m_torus->mesh();
    std::vector<bool> seen(size_t(mesh.triangleCount()));
    for (quint32 slot = 0; slot < quint32(mesh.triangleCount()); ++slot) {
        const qint64 t = m_torus->triangle(slot);
        QVERIFY(t >= 0 && t < mesh.triangleCount() && !seen[size_t(t)]);
        seen[size_t(t)] = true;
        for (int k = 0; k < 3; ++k)
            QCOMPARE(m_torus->corner(slot, k), meshCorner(mesh, t, k));
    }
}

void TriangleTreeTest::trianglesNearArePrecisely_data()
{
    QTest::addColumn<double>("radius");

    QTest::newRow("nothing but a corner itself") << 0.0;
    QTest::newRow("a tenth of a millimetre") << 0.1;
    QTest::newRow("two millimetres") << 2.0;
    QTest::newRow("the whole part") << 100.0;
}

void TriangleTreeTest::trianglesNearArePrecisely()
{
    QFETCH(double, radius);

    QRandomGenerator random(99);
    const qint64 count = m_torus->mesh()->triangleCount();
    for (int i = 0; i < 200; ++i) {
        // Half the centres on a corner, so that a radius of 0 still finds its triangles.
        const Vec3 centre = i % 2
            ? onSurface(random, *m_torus)
            : m_torus->corner(random.bounded(quint32(count)), int(random.bounded(3)));
        std::set<qint64> expected;
        for (qint64 t = 0; t < count; ++t) {
            for (int k = 0; k < 3; ++k) {
                const Vec3 corner = meshCorner(*m_torus->mesh(), t, k);
                if (TriangleTree::squaredDistance(corner, centre) <= radius * radius)
                    expected.insert(t);
            }
        }
        std::vector<qint64> found;
        for (const quint32 slot : m_torus->near(centre, radius))
            found.push_back(m_torus->triangle(slot));
        const size_t size = found.size();
        std::sort(found.begin(), found.end());
        QCOMPARE(size, expected.size());
        QVERIFY(std::equal(found.begin(), found.end(), expected.begin(), expected.end()));
        if (i % 2 == 0)
            QVERIFY(!found.empty());
    }
}

// Clicks all over views of the torus, the part moved and turned, at zooms where the snap
// tolerances span from many triangles down to a fraction of one.
void TriangleTreeTest::measuringPicksAreThoseOfEveryTriangle_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("spread");
    QTest::addColumn<bool>("everyKind");

    // Framed, a corner lies within the vertex tolerance of nearly every click.
    QTest::newRow("framed") << 0.0 << 250.0 << false;
    QTest::newRow("close up") << 25.0 << 250.0 << true;
    QTest::newRow("far away") << 600.0 << 30.0 << false;
}

void TriangleTreeTest::measuringPicksAreThoseOfEveryTriangle()
{
    QFETCH(double, distance);
    QFETCH(double, spread);
    QFETCH(bool, everyKind);

    StageScene scene = PartScene::standing(*m_torus->mesh());
    scene.mesh = m_torus->mesh();
    scene.part = Mat4::translation({12, -7, 3}) * Mat4::rotationZ(0.7) * Mat4::rotationX(0.4);
    Camera camera = scene.camera;
    if (distance > 0)
        camera.position = camera.target + NamedView::of(QStringLiteral("iso")).direction * distance;
    const ViewProjection view(camera, QSizeF(500, 400), scene.bounds());

    QRandomGenerator random(7);
    std::set<PickKind> kinds;
    int picked = 0;
    for (int i = 0; i < 1500; ++i) {
        const QPointF click(
            250 + uniform(random, -spread, spread), 200 + uniform(random, -spread, spread) * 0.8);
        const auto expected = PartScene::measureEveryTriangle(scene, *m_torus, view, click);
        const auto found = StagePick::measure(scene, *m_torus, view, click);
        QVERIFY2(found == expected, text(found) + " instead of " + text(expected));
        if (found) {
            kinds.insert(found->kind);
            ++picked;
        }
    }
    QVERIFY(picked > 300);
    if (everyKind)
        QCOMPARE(kinds.size(), size_t(3));
}

void TriangleTreeTest::buildsOnThePool()
{
    auto building = TriangleTree::buildOffThread(m_torus->mesh());
    const std::shared_ptr<const TriangleTree> tree = QCoro::waitFor(building);
    QVERIFY(tree);
    QCOMPARE(tree->mesh(), m_torus->mesh());
    QRandomGenerator random(5);
    for (int i = 0; i < 200; ++i) {
        const Ray ray {{uniform(random, -40, 40), uniform(random, -40, 40), 50}, {0, 0, -1}};
        QCOMPARE(tree->closestHit(ray), m_torus->closestHit(ray));
    }
}

// Meshes whose centres all share one Morton code, or that span the float range.
void TriangleTreeTest::buildsAwkwardMeshes_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<float>("scale");

    QTest::newRow("one triangle") << 1 << 1.0f;
    QTest::newRow("five triangles, one over the other") << 5 << 1.0f;
    QTest::newRow("ten thousand triangles, one over the other") << 10000 << 1.0f;
    QTest::newRow("huge coordinates") << 3 << 1e37f;
}

void TriangleTreeTest::buildsAwkwardMeshes()
{
    QFETCH(int, copies);
    QFETCH(float, scale);

    std::vector<float> positions;
    for (int i = 0; i < copies; ++i)
        positions.insert(positions.end(), {-scale, -scale, 0, scale, -scale, 0, 0, scale, 0});
    const double lift = double(scale) / 2;
    if (scale > 1) // and a small one in the middle of the huge ones, above them
        positions.insert(
            positions.end(), {-1, -1, float(lift), 1, -1, float(lift), 0, 1, float(lift)});
    const auto tree = TriangleTree::build(std::make_shared<const StlMesh>(std::move(positions)));
    const Ray down {{0, 0, 2.0 * scale}, {0, 0, -1}};
    const std::optional<TriangleTree::Hit> hit = tree->closestHit(down);
    QVERIFY(hit);
    // Of equally near hits, the first triangle's.
    QCOMPARE(hit->triangle, scale > 1 ? qint64(copies) : qint64(0));
    QCOMPARE(hit->t, scale > 1 ? 2.0 * scale - lift : 2.0 * scale);
    QCOMPARE(tree->closestHit(Ray {{0, 0, 2 * scale}, {0, 0, 1}}), std::nullopt);
    QCOMPARE(tree->near({0, scale, 0}, 0).size(), size_t(copies));
}

TOLVAN_TEST_MAIN(TriangleTreeTest)
#include "tst_triangletree.moc"
