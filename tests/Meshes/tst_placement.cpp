/*
 * Checks how a placement of three offsets and three angles in degrees moves a mesh, and how it is
 * stored as JSON. Small solids with known corners go through applied(), and the bounds of the
 * result are compared with values worked out by hand. The horizontal offsets are added to the
 * mesh, while z sets the height of its lowest point. The _data methods fill the tables from which
 * the test of the same name fetches its rows, so column names and types must match in both.
 */
#include "TolvanTest.h"

#include "BoxMesh.h"

#include "WexaCore/Meshes/Placement.h"

#include <QJsonDocument>

#include <cmath>

namespace {

// A prism along x whose cross-section has the corners (y, z) = (−10, 0), (10, 10), (0, 20).
StlMesh prism()
{
    const float y[3] = {-10, 10, 0};
    const float z[3] = {0, 10, 20};
    std::vector<float> p;
    const auto put = [&p](float x, float yy, float zz) { p.insert(p.end(), {x, yy, zz}); };
    // The cap at x = 0 takes the corners in the opposite order to the cap at x = 10, so both face
    // outwards.
    put(0, y[0], z[0]), put(0, y[2], z[2]), put(0, y[1], z[1]);
    put(10, y[0], z[0]), put(10, y[1], z[1]), put(10, y[2], z[2]);
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        // Two triangles fill the rectangle over edge i to j and share the diagonal from (0, i) to
        // (10, j).
        put(0, y[i], z[i]), put(0, y[j], z[j]), put(10, y[j], z[j]);
        put(0, y[i], z[i]), put(10, y[j], z[j]), put(10, y[i], z[i]);
    }
    return StlMesh(std::move(p));
}

} // namespace

class PlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void identityKeepsEveryPosition()
    {
        const StlMesh mesh = BoxMesh::box({1, 2, 3}, {4, 5, 6});
        // The box starts at z = 3 and stays there: identity does not set the bottom at 0, unlike
        // the shift below, whose z is also 0.
        QCOMPARE(Placement::identity().applied(mesh).positions(), mesh.positions());
        QVERIFY(Placement::identity().isIdentity());
        // The comparison with identity has no tolerance, so even a billionth of a degree counts as
        // a turn.
        QVERIFY(!Placement::identity().rolled(1e-9).isIdentity());
    }

    void shiftSetsTheBottomAtZ()
    {
        const StlMesh moved
            = Placement {5, 0, 0, 0, 0, 0}.applied(BoxMesh::box({1, 2, 3}, {4, 5, 6}));
        QCOMPARE(moved.min(), (StlMesh::Point {6, 2, 0}));
        QCOMPARE(moved.max(), (StlMesh::Point {9, 5, 3}));
    }

    void yawTurnsAboutTheFootprintCentre()
    {
        const StlMesh block = BoxMesh::box({0, 0, 2}, {10, 20, 7});
        const Placement yaw {0, 0, 0, 90, 0, 0};
        // The block's bottom is at 2, yet the drop is 0: it measures what the turn changes, not
        // the distance to the bed.
        QCOMPARE(yaw.drop(block), 0.0);
        const StlMesh turned = yaw.applied(block);
        // The 10 by 20 footprint turns about (5, 10), so it then spans x from −5 to 15 and y from
        // 5 to 15.
        QVERIFY(std::fabs(turned.size()[0] - 20) < 1e-4 && std::fabs(turned.size()[1] - 10) < 1e-4);
        QVERIFY(std::fabs((turned.min()[0] + turned.max()[0]) / 2 - 5) < 1e-4);
        QVERIFY(std::fabs((turned.min()[1] + turned.max()[1]) / 2 - 10) < 1e-4);
        QCOMPARE(turned.min()[2], 0.0);
        QCOMPARE(turned.max()[2], 5.0);
    }

    // Whatever the turn, the lowest point of the exported part lies at z: never below the bed,
    // never floating above it.
    void turnedPartsRestAtZ_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("pitch");
        QTest::addColumn<double>("roll");
        QTest::addColumn<double>("z");
        // A height of −1 means that the row leaves the height unchecked.
        QTest::addColumn<double>("height");
        QTest::newRow("cube pitched 90") << 0 << 90.0 << 0.0 << 3.0 << 20.0;
        QTest::newRow("cube rolled 30") << 0 << 0.0 << 30.0 << 0.0 << -1.0;
        QTest::newRow("prism pitched 45, corner below the pivot")
            << 1 << 45.0 << 0.0 << 2.0 << -1.0;
        QTest::newRow("prism pitched -30, every corner lifted") << 1 << -30.0 << 0.0 << 0.0 << -1.0;
    }

    void turnedPartsRestAtZ()
    {
        QFETCH(int, shape);
        QFETCH(double, pitch);
        QFETCH(double, roll);
        QFETCH(double, z);
        QFETCH(double, height);
        const StlMesh mesh = shape == 0 ? BoxMesh::box({0, 0, 0}, {20, 20, 20}) : prism();
        const StlMesh placed = Placement {0, 0, z, 0, pitch, roll}.applied(mesh);
        QVERIFY2(
            std::fabs(placed.min()[2] - z) < 1e-4, qPrintable(QString::number(placed.min()[2])));
        if (height > 0)
            QVERIFY(std::fabs(placed.size()[2] - height) < 1e-4);
    }

    void liftedPrismWouldHaveFloated()
    {
        // Pitching the prism by −30 lifts every corner above its pivot; the drop says by how much.
        const Placement turn {0, 0, 0, 0, -30, 0};
        // With z' = y·sin + z·cos, the corners come to 5, 3.66 and 17.32, so the lowest hangs 3.66
        // above the pivot.
        QVERIFY(turn.drop(prism()) > 1);
    }

    void basisIsTheRotationOfTheAxes()
    {
        const auto [x, y, z] = Placement {0, 0, 0, 90, 0, 0}.basis();
        QVERIFY(std::fabs(x[1] - 1) < 1e-12 && std::fabs(y[0] + 1) < 1e-12 && z[2] == 1);
        const auto pitched = Placement {0, 0, 0, 0, 90, 0}.basis();
        QVERIFY(std::fabs(pitched[1][2] - 1) < 1e-12); // y turns up into z about x
    }

    void sweep_data()
    {
        QTest::addColumn<double>("about");
        QTest::addColumn<double>("toY");
        QTest::addColumn<double>("angle");
        QTest::newRow("counter-clockwise about +z") << 1.0 << 1.0 << 90.0;
        QTest::newRow("about -z") << -1.0 << 1.0 << -90.0;
        QTest::newRow("to itself") << 1.0 << 0.0 << 0.0;
    }

    void sweep()
    {
        QFETCH(double, about);
        QFETCH(double, toY);
        QFETCH(double, angle);
        // A toY of 0 stands for the x axis itself, since a vector of zeros has no direction.
        const Placement::Vector to
            = toY == 0 ? Placement::Vector {1, 0, 0} : Placement::Vector {0, toY, 0};
        QCOMPARE(Placement::sweep({1, 0, 0}, to, {0, 0, about}), angle);
    }

    void anglesAreKeptAsGiven()
    {
        // 400 is not wrapped to 40.
        QCOMPARE(Placement::identity().turned(400).yaw, 400.0);
        QCOMPARE(
            Placement::identity().moved(Placement::Axis::y, 2).moved(Placement::Axis::y, 3).y, 5.0);
        QCOMPARE(Placement::axisFromText(QStringLiteral("z")), Placement::Axis::z);
        QVERIFY(!Placement::axisFromText(QStringLiteral("w")));
    }

    void json()
    {
        // Six different values make a swap of two fields show up.
        const Placement placement {1.5, -2, 3, 45, 10, -20};
        QCOMPARE(Placement::fromJson(placement.toJson()), placement);
        const QJsonObject reordered = QJsonDocument::fromJson(
            "{\"roll\":-20,\"pitch\":10,\"yaw\":45,\"z\":3,\"y\":-2,\"x\":1.5}")
                                          .object();
        QCOMPARE(Placement::fromJson(reordered), placement);
        QJsonObject missing = placement.toJson();
        missing.remove(QStringLiteral("roll"));
        // A missing key is refused rather than read as 0, and so is a number given as text.
        QVERIFY(!Placement::fromJson(missing));
        QJsonObject text = placement.toJson();
        text[QStringLiteral("x")] = QStringLiteral("1");
        QVERIFY(!Placement::fromJson(text));
    }
};

TOLVAN_TEST_MAIN(PlacementTest)
#include "tst_placement.moc"
