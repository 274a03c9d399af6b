// The measuring marks: a sphere on each pick, the line between exactly two, the accent colour,
// and a radius that stays 0.6 mm on small parts and grows with large ones.

#include "TolvanTest.h"

#include "../Meshes/BoxMesh.h"

#include "WexaCore/Stage/MeasureMark.h"
#include "WexaCore/Stage/StagePalette.h"

// Both tests are table driven: Qt Test pairs a slot with its _data function by name and runs it
// once for each row, so the two must be renamed together.
class MeasureMarkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void marksEachPick_data();
    void marksEachPick();
    void radiusFollowsThePartsSize_data();
    void radiusFollowsThePartsSize();
};

void MeasureMarkTest::marksEachPick_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("line");

    QTest::newRow("no pick") << 0 << false;
    QTest::newRow("one pick: a sphere") << 1 << false;
    QTest::newRow("two picks: two spheres and a line") << 2 << true;
    QTest::newRow("three picks: no line") << 3 << false;
}

void MeasureMarkTest::marksEachPick()
{
    QFETCH(int, count);
    QFETCH(bool, line);

    const RGB accent(0x12, 0x34, 0x56);
    QList<MeasurePoint> picks;
    // Only x differs between the picks, so a sphere out of order fails the comparison of
    // positions.
    for (int i = 0; i < count; ++i)
        picks.append(MeasurePoint({float(i), 2, -3}, {0, 0, 2}, PickKind::face));
    const MeasureMark mark = MeasureMark::of(picks, BoxMesh::box({0, 0, 0}, {20, 20, 20}), accent);
    QCOMPARE(mark.colour, accent);
    QCOMPARE(qsizetype(mark.centres.size()), picks.size());
    for (qsizetype i = 0; i < picks.size(); ++i)
        QCOMPARE(mark.centres[size_t(i)], picks[i].position);
    QCOMPARE(mark.line.has_value(), line);
    // The picks are indexed only in the row that has two of them; there the ends must be (0, 2,
    // −3) and (1, 2, −3), in the order picked.
    if (line) {
        QCOMPARE(mark.line->colour, accent);
        const std::vector<std::array<float, 3>> ends {picks[0].position, picks[1].position};
        QCOMPARE(mark.line->points, ends);
    }
}

void MeasureMarkTest::radiusFollowsThePartsSize_data()
{
    QTest::addColumn<float>("largest");
    QTest::addColumn<float>("radius");

    QTest::newRow("half a millimetre") << 0.5f << 0.6f;
    QTest::newRow("20 mm") << 20.0f << 0.6f;
    // 0.007 of 85 mm is 0.595, still below the 0.6 floor. The two meet near 85.7 mm, and at 100 mm
    // the radius is 0.7.
    QTest::newRow("85 mm") << 85.0f << 0.6f;
    QTest::newRow("100 mm") << 100.0f << 100.0f * 0.007f;
    QTest::newRow("300 mm") << 300.0f << 300.0f * 0.007f;
}

void MeasureMarkTest::radiusFollowsThePartsSize()
{
    QFETCH(float, largest);
    QFETCH(float, radius);

    // The largest size on any axis counts.
    const StlMesh mesh = BoxMesh::box({0, 0, 0}, {1, largest, 0.5f});
    // Only y takes the row's size while x stays 1 and z 0.5, so a radius taken from x or z would
    // stay at 0.6 and fail the 100 and 300 mm rows.
    const MeasureMark mark = MeasureMark::of(
        {MeasurePoint({0, 0, 0}, {0, 1, 0}, PickKind::point)}, mesh, StagePalette().accent);
    QCOMPARE(mark.radius, radius);
}

TOLVAN_TEST_MAIN(MeasureMarkTest)
#include "tst_measuremark.moc"
