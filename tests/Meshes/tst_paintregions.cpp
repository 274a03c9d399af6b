#include "TolvanTest.h"

#include "BoxMesh.h"
#include "PeerPrograms.h"

#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/PaintRegions.h"
#include "WexaCore/Meshes/PaintSummaryBuilder.h"

#include <QTemporaryDir>

#include <cmath>
#include <numeric>

namespace {

std::vector<qint64> range(qint64 from, qint64 to)
{
    std::vector<qint64> all(size_t(to - from));
    std::iota(all.begin(), all.end(), from);
    return all;
}

// The bounding box of a solid's triangles: low x, y, z then high x, y, z.
std::array<double, 6> boxOf(const StlMesh &mesh, const std::vector<qint64> &solid)
{
    const PaintSummary summary = PaintSummaryBuilder::summary(mesh, std::nullopt, {solid});
    const PaintSolid &s = summary.solids.front();
    return {s.centre[0] - s.size[0] / 2, s.centre[1] - s.size[1] / 2, s.centre[2] - s.size[2] / 2,
        s.centre[0] + s.size[0] / 2, s.centre[1] + s.size[1] / 2, s.centre[2] + s.size[2] / 2};
}

} // namespace

class PaintRegionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Solids of meshes OpenSCAD builds, with the boxes each solid must span.
    void solidsOfOpenScadMeshes_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QList<QList<double>>>("boxes");
        QTest::newRow("two cubes apart")
            << QStringLiteral("cube(10); translate([20, 0, 0]) cube([5, 6, 7]);")
            << QList<QList<double>> {{0, 0, 0, 10, 10, 10}, {20, 0, 0, 25, 6, 7}};
        QTest::newRow("two cubes touching at an edge")
            << QStringLiteral("cube(10); translate([10, 10, 0]) cube(10);")
            << QList<QList<double>> {{0, 0, 0, 10, 10, 10}, {10, 10, 0, 20, 20, 10}};
        QTest::newRow("a cube with a hole") << QStringLiteral(
            "difference() { cube(20); translate([10, 10, -1]) cylinder(r = 4, "
            "h = 22, $fn = 24); }") << QList<QList<double>> {{0, 0, 0, 20, 20, 20}};
        QTest::newRow("a cube inside a hollow box")
            << QStringLiteral("difference() { cube(30); translate([2, 2, 2]) cube(26); } "
                              "translate([10, 10, 10]) cube(5);")
            << QList<QList<double>> {
                   {0, 0, 0, 30, 30, 30}, {2, 2, 2, 28, 28, 28}, {10, 10, 10, 15, 15, 15}};
    }

    void solidsOfOpenScadMeshes()
    {
        QFETCH(QString, script);
        QFETCH(QList<QList<double>>, boxes);
        QTemporaryDir folder;
        const QString stl = folder.filePath(QStringLiteral("part.stl"));
        const QString error = PeerPrograms::openscad(script, stl, QStringLiteral("binstl"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const StlMesh mesh = StlMesh::fromData(PeerPrograms::readAll(stl));
        const PaintRegions regions(mesh);
        const std::vector<std::vector<qint64>> solids = regions.solids();
        QCOMPARE(qsizetype(solids.size()), boxes.size());
        qint64 total = 0;
        QList<QList<double>> found;
        for (const std::vector<qint64> &solid : solids) {
            total += qint64(solid.size());
            QVERIFY(std::is_sorted(solid.begin(), solid.end()));
            QCOMPARE(regions.solid(solid.back()), solid);
            const auto box = boxOf(mesh, solid);
            found.append(QList<double>(box.begin(), box.end()));
        }
        QCOMPARE(total, mesh.triangleCount());
        for (const QList<double> &expected : boxes) {
            const bool present
                = std::any_of(found.begin(), found.end(), [&](const QList<double> &b) {
                      for (int i = 0; i < 6; ++i) {
                          if (std::fabs(b[i] - expected[i]) > 1e-3)
                              return false;
                      }
                      return true;
                  });
            QVERIFY2(present, qPrintable(QStringLiteral("no solid spans the expected box")));
        }
    }

    void surfaceIsOneFlatFace()
    {
        QTemporaryDir folder;
        const QString stl = folder.filePath(QStringLiteral("cylinder.stl"));
        const QString error = PeerPrograms::openscad(
            QStringLiteral("cylinder(r = 10, h = 5, $fn = 12);"), stl, QStringLiteral("binstl"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const StlMesh cylinder = StlMesh::fromData(PeerPrograms::readAll(stl));
        const PaintRegions regions(cylinder);
        for (qint64 t = 0; t < cylinder.triangleCount(); ++t) {
            const std::vector<qint64> face = regions.surface(t);
            const bool wall = std::fabs(regions.normal(t)[2]) < 0.5f;
            // A wall facet is two triangles; a cap is the ten triangles of a twelve-sided polygon.
            QCOMPARE(qsizetype(face.size()), wall ? 2 : 10);
            for (qint64 other : face)
                QVERIFY(std::fabs(regions.normal(other)[2] - regions.normal(t)[2]) < 1e-4f);
        }

        const PaintRegions box(BoxMesh::box({0, 0, 0}, {20, 20, 20}));
        QCOMPARE(box.surface(0), (std::vector<qint64> {0, 1}));
        QVERIFY(box.surface(12).empty() && box.solid(-1).empty());
    }

    void flippedAndDegenerateTriangles()
    {
        std::vector<float> p;
        // Two triangles of one square, the second facing down; then a zero-area triangle on an
        // edge of the first.
        p.insert(p.end(), {0, 0, 0, 1, 0, 0, 0, 1, 0});
        p.insert(p.end(), {1, 0, 0, 0, 1, 0, 1, 1, 0});
        p.insert(p.end(), {0, 0, 0, 1, 0, 0, 0.5f, 0, 0});
        const PaintRegions regions(p);
        QCOMPARE(regions.surface(0), (std::vector<qint64> {0, 1}));
        QCOMPARE(regions.surface(2), (std::vector<qint64> {2}));
        QCOMPARE(regions.solid(0), (std::vector<qint64> {0, 1, 2}));
    }

    void threeTrianglesOnOneEdge()
    {
        std::vector<float> p;
        p.insert(p.end(), {0, 0, 0, 1, 0, 0, 0, 1, 0});
        p.insert(p.end(), {1, 0, 0, 0, 0, 0, 0, -1, 0});
        p.insert(p.end(), {0, 0, 0, 1, 0, 0, 0, 0, 1});
        const PaintRegions regions(p);
        QCOMPARE(qsizetype(regions.neighbours(0).size()), 2);
        QCOMPARE(qsizetype(regions.neighbours(1).size()), 1);
        QCOMPARE(regions.solid(2), (std::vector<qint64> {0, 1, 2}));
    }

    void welding_data()
    {
        QTest::addColumn<float>("a");
        QTest::addColumn<float>("b");
        QTest::addColumn<int>("solids");
        QTest::newRow("same thousandth") << 1.0004f << 0.9996f << 1;
        QTest::newRow("next thousandth") << 1.0004f << 1.0006f << 2;
    }

    void welding()
    {
        QFETCH(float, a);
        QFETCH(float, b);
        QFETCH(int, solids);
        // Two triangles meant to share the edge from (0, 0, 0) to (a, 0, 0) / (b, 0, 0).
        const std::vector<float> p {0, 0, 0, a, 0, 0, 0, 1, 0, b, 0, 0, 0, 0, 0, 0, -1, 0};
        QCOMPARE(PaintRegions(p).solidCount(), qint64(solids));
        // Sharing only a vertex is no adjacency.
        const std::vector<float> corner {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, -1, 0};
        QCOMPARE(PaintRegions(corner).solidCount(), 2);
    }

    void refusals_data()
    {
        QTest::addColumn<qint64>("triangles");
        QTest::addColumn<float>("coordinate");
        QTest::addColumn<QString>("message");
        QTest::newRow("too many") << qint64(1'000'001) << 1.0f
                                  << QStringLiteral(
                                         "This model has 1,000,001 triangles. The bucket "
                                         "works up to 1,000,000; build a coarser version "
                                         "to paint it.");
        QTest::newRow("far from the plate")
            << qint64(1) << 2'000'000.0f
            << QStringLiteral("Cannot read the parts of this mesh: a "
                              "vertex is too far from the plate.");
        QTest::newRow("not a number") << qint64(1) << std::nanf("")
                                      << QStringLiteral("Cannot read the parts of this mesh: a "
                                                        "vertex is not a number.");
        QTest::newRow("empty") << qint64(0) << 1.0f << QStringLiteral("There is nothing to paint.");
    }

    void refusals()
    {
        QFETCH(qint64, triangles);
        QFETCH(float, coordinate);
        QFETCH(QString, message);
        std::vector<float> p(size_t(9 * triangles), 0.0f);
        if (triangles == 0)
            p.resize(8);
        else
            p[4] = coordinate;
        try {
            PaintRegions regions(p);
            QFAIL("expected a refusal");
        } catch (const PaintError &error) {
            QCOMPARE(error.message(), message);
        }
    }

    void theLimitItselfIsAccepted()
    {
        std::vector<float> p;
        p.reserve(9'000'000);
        for (int t = 0; t < 1'000'000; ++t) {
            const float x = float(t % 1000), y = float(t / 1000);
            p.insert(p.end(), {x, y, 0, x + 1, y, 0, x, y + 1, 0});
        }
        const PaintRegions regions(p);
        QCOMPARE(regions.triangleCount(), 1'000'000);
        QCOMPARE(regions.solidCount(), 1'000'000);
    }

    void summary()
    {
        std::vector<float> p;
        BoxMesh::append(p, {0, 0, 0}, {10, 10, 10});
        BoxMesh::append(p, {20, 0, 0}, {24, 2, 10});
        const StlMesh mesh(p);
        const QList<RGB> palette {RGB(255, 0, 0), RGB(0, 0, 255)};
        std::vector<quint16> script(24, 0);
        MeshColours colours(24, palette, script);
        colours.paint(range(12, 20), 1);
        const std::vector<std::vector<qint64>> solids = PaintRegions(mesh).solids();
        const PaintSummary summary = PaintSummaryBuilder::summary(mesh, colours, solids);
        QCOMPARE(summary.triangleCount, 24);
        QCOMPARE(summary.palette, palette);
        QVERIFY(summary.hasPaint);
        QCOMPARE(summary.solids.size(), size_t(2));
        QCOMPARE(summary.solids[0].colour, RGB(255, 0, 0));
        QCOMPARE(summary.solids[1].colour, RGB(0, 0, 255));
        QCOMPARE(summary.solids[1].size, (std::array<double, 3> {4, 2, 10}));
        QCOMPARE(summary.solids[1].centre, (std::array<double, 3> {22, 1, 5}));

        const PaintSummary plain = PaintSummaryBuilder::summary(mesh, std::nullopt, {{0, 99}});
        QVERIFY(plain.palette.isEmpty() && !plain.hasPaint && !plain.solids[0].colour);
        QCOMPARE(plain.solids[0].triangles, 2);
        QCOMPARE(plain.solids[0].size, (std::array<double, 3> {10, 10, 0}));
    }
};

TOLVAN_TEST_MAIN(PaintRegionsTest)
#include "tst_paintregions.moc"
