// The scene of one built part: its colour elements, flat normals, the bed's plate and grids, the
// footprint outline, and where the untouched part stands.

#include "TolvanTest.h"

#include "../Meshes/BoxMesh.h"

#include "WexaCore/Stage/MeshScene.h"
#include "WexaCore/Support/NumberText.h"

#include <cmath>

namespace {

using Slots = QList<int>;
using Bed = std::optional<QList<double>>;

// Slots as the colours hold them: −1 stands for none.
std::vector<quint16> slotsOf(const Slots &list)
{
    std::vector<quint16> out;
    // An unsigned slot cannot hold −1, so a negative entry is mapped to the marker before the
    // cast.
    for (const int slot : list)
        out.push_back(slot < 0 ? MeshColours::none : quint16(slot));
    return out;
}

// A slot is an index into this list, so the tables below may use 0 to 2. The three colours differ
// so that a mixed-up slot shows in the comparison.
const QList<RGB> palette {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}};

// Two boxes side by side: triangles 0 to 11 and 12 to 23.
std::shared_ptr<const StlMesh> twoBoxes()
{
    // The order of the two calls fixes the triangle numbers, and the expected lists of the colour
    // tests rely on it.
    std::vector<float> positions;
    BoxMesh::append(positions, {0, 0, 0}, {10, 10, 10});
    BoxMesh::append(positions, {20, 0, 0}, {30, 10, 10});
    return std::make_shared<const StlMesh>(std::move(positions));
}

} // namespace

// Lets a bed be a column of a test table. The macro specialises a Qt template, so it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Bed)

class MeshSceneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colourGroups_data();
    void colourGroups();
    void makeUsesTheGroups();
    void flatNormals_data();
    void flatNormals();
    void plate_data();
    void plate();
    void gridLinesStopShortOfTheEdges();
    void gridNamesReadBackAsTheirSpacings();
    void fineGridsOfAVastBedAreLeftOut();
    void outlineIsTheFootprint();
    void untouchedPartStandsCentredOnTheBed_data();
    void untouchedPartStandsCentredOnTheBed();
    void noMeshGivesAnEmptyFramedScene();
};

// Each row gives the script's slots, the paint laid over them and the groups expected: uncoloured
// triangles first, then ascending slots, with the triangles ascending inside each group.
void MeshSceneTest::colourGroups_data()
{
    QTest::addColumn<bool>("hasColours");
    QTest::addColumn<int>("count");
    QTest::addColumn<Slots>("script");
    QTest::addColumn<Slots>("paint");
    // The expected elements: the slot of each (−1 for the default colour) and its triangles.
    QTest::addColumn<Slots>("groupSlots");
    QTest::addColumn<QList<Slots>>("groupTriangles");

    // 24 is the triangle count of twoBoxes(). A row with another count has to shorten its script
    // and paint lists to match.
    const Slots none(24, -1);
    Slots boxes;
    for (int i = 0; i < 24; ++i)
        boxes.append(i < 12 ? 1 : 0);
    // Takes the colour from one triangle of the first box and two of the second, so the uncoloured
    // group gathers from both and each box's own list has gaps.
    Slots someNone = boxes;
    for (int i : {3, 15, 20})
        someNone[i] = -1;
    Slots first;
    Slots second;
    for (int i = 0; i < 24; ++i)
        (i < 12 ? first : second).append(i);

    QTest::newRow("no colours") << false << 24 << none << none << Slots {} << QList<Slots> {};
    // Colours made for 12 triangles do not fit the mesh of 24, and the expected result is no
    // groups at all, the same as without colours.
    QTest::newRow("another triangle count")
        << true << 12 << Slots(12, 0) << Slots(12, -1) << Slots {} << QList<Slots> {};
    QTest::newRow("no paint and no script colour")
        << true << 24 << none << none << Slots {} << QList<Slots> {};
    // Slot 1 comes first in triangle order, but the elements follow the slots.
    QTest::newRow("ascending slots")
        << true << 24 << boxes << none << Slots {0, 1} << QList<Slots> {second, first};
    QTest::newRow("uncoloured first")
        << true << 24 << someNone << none << Slots {-1, 0, 1}
        << QList<Slots> {{3, 15, 20}, {12, 13, 14, 16, 17, 18, 19, 21, 22, 23},
               {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11}};
    // One triangle of each box is painted with slot 2: triangle 0 has to leave the script's slot 1
    // and triangle 23 its slot 0, and both meet in a group of their own.
    Slots painted = none;
    painted[0] = 2;
    painted[23] = 2;
    QTest::newRow("paint over the script")
        << true << 24 << boxes << painted << Slots {0, 1, 2}
        << QList<Slots> {{12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22},
               {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {0, 23}};
    // With no script colour the 22 unpainted triangles still need a group, the one of the default
    // colour, or they would be missing from the part.
    QTest::newRow("paint alone") << true << 24 << none << painted << Slots {-1, 2}
                                 << QList<Slots> {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                                      15, 16, 17, 18, 19, 20, 21, 22},
                                        {0, 23}};
}

void MeshSceneTest::colourGroups()
{
    QFETCH(bool, hasColours);
    QFETCH(int, count);
    QFETCH(Slots, script);
    QFETCH(Slots, paint);
    QFETCH(Slots, groupSlots);
    QFETCH(QList<Slots>, groupTriangles);

    // Stays empty for the row without colours, which is a different input from colours whose slots
    // are all none.
    std::optional<MeshColours> colours;
    if (hasColours) {
        colours.emplace(count, palette, slotsOf(script));
        // Paint goes on slot by slot, as one call takes many triangles but a single slot. An entry
        // of −1 equals no slot, so that triangle keeps its script colour.
        for (int slot = 0; slot < palette.size(); ++slot) {
            std::vector<qint64> triangles;
            for (int i = 0; i < paint.size(); ++i) {
                if (paint[i] == slot)
                    triangles.push_back(i);
            }
            colours->paint(triangles, quint16(slot));
        }
    }
    const std::vector<MeshScene::ColourGroup> groups
        = MeshScene::colourGroups(*twoBoxes(), colours);
    // A failed QCOMPARE returns from the test, so the loop below never indexes past the end of the
    // expected lists.
    QCOMPARE(qsizetype(groups.size()), groupSlots.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        const int slot = groupSlots[qsizetype(g)];
        // The default colour is an empty optional and not a colour of its own; −1 must not reach
        // the palette as an index.
        QCOMPARE(groups[g].colour, slot < 0 ? std::optional<RGB> {} : palette[slot]);
        const Slots &expected = groupTriangles[qsizetype(g)];
        QCOMPARE(Slots(groups[g].triangles.begin(), groups[g].triangles.end()), expected);
    }
}

// Checks that make() puts into the scene just what the separate functions return, so their own
// tests hold for the assembled scene too.
void MeshSceneTest::makeUsesTheGroups()
{
    const auto mesh = twoBoxes();
    Slots boxes;
    for (int i = 0; i < 24; ++i)
        boxes.append(i < 12 ? 0 : 1);
    const MeshColours colours(24, palette, slotsOf(boxes));
    StagePalette theme;
    // A colour set only here shows that the part colour comes from the theme passed in. Later
    // calls leave the theme out and compare with a default StagePalette.
    theme.borderStrong = {1, 2, 3};
    const StageScene scene = MeshScene::make(mesh, colours, std::nullopt, false, "iso", theme);
    QCOMPARE(scene.groups, MeshScene::colourGroups(*mesh, colours));
    QCOMPARE(scene.partColour, RGB(1, 2, 3));
    QCOMPARE(scene.normals, MeshScene::flatNormals(*mesh));
    QCOMPARE(scene.camera, MeshScene::camera(*mesh, "iso"));
    QCOMPARE(scene.part, Mat4::identity());
    // Compares the pointers: the scene has to share the mesh, and an equal copy would fail.
    QVERIFY(scene.mesh == mesh);
    // Without usable colours there is one element of every triangle in the part colour.
    QVERIFY(MeshScene::make(mesh, std::nullopt, std::nullopt, false, "top").groups.empty());
}

// Nine corner coordinates and the one normal expected for them. In the last row the cross product
// is (0, −1e60, 0), far past the float limit of about 3.4e38 but well within a double.
void MeshSceneTest::flatNormals_data()
{
    QTest::addColumn<QList<float>>("corners");
    QTest::addColumn<QList<float>>("normal");

    // The edges (2, 0, 0) and (0, 3, 0) have the cross product (0, 0, 6), which scales to (0, 0,
    // 1). The next row swaps two corners and so the sign.
    QTest::newRow("anticlockwise in the bed plane")
        << QList<float> {0, 0, 0, 2, 0, 0, 0, 3, 0} << QList<float> {0, 0, 1};
    QTest::newRow("clockwise faces down")
        << QList<float> {0, 0, 0, 0, 3, 0, 2, 0, 0} << QList<float> {0, 0, -1};
    // A triangle without area has a cross product of length zero, and dividing by that would give
    // no number; a zero normal is expected instead.
    QTest::newRow("zero area: all corners equal")
        << QList<float> {5, 5, 5, 5, 5, 5, 5, 5, 5} << QList<float> {0, 0, 0};
    QTest::newRow("zero area: corners on a line")
        << QList<float> {0, 0, 0, 1, 1, 1, 2, 2, 2} << QList<float> {0, 0, 0};
    // In floats the cross product of these overflows, and infinity over infinity is no number.
    QTest::newRow("huge coordinates")
        << QList<float> {0, 0, 0, 1e30f, 0, 0, 0, 0, 1e30f} << QList<float> {0, -1, 0};
}

void MeshSceneTest::flatNormals()
{
    QFETCH(QList<float>, corners);
    QFETCH(QList<float>, normal);

    const StlMesh mesh(std::vector<float>(corners.begin(), corners.end()));
    const std::vector<float> normals = MeshScene::flatNormals(mesh);
    // Three corners of three values each: the one normal is repeated for every corner, so i % 3
    // picks its component.
    QCOMPARE(normals.size(), size_t(9));
    for (int i = 0; i < 9; ++i) {
        QVERIFY2(std::isfinite(normals[size_t(i)]), "a normal is a number");
        QCOMPARE(normals[size_t(i)], normal[i % 3]);
    }
}

void MeshSceneTest::plate_data()
{
    QTest::addColumn<Bed>("bed");
    QTest::addColumn<bool>("over");
    QTest::addColumn<bool>("hasPlate");
    QTest::addColumn<int>("grids");

    // The rows without a usable bed all say the part is over it, so they also show that no outline
    // is drawn where there is no plate.
    QTest::newRow("no bed") << Bed {} << true << false << 0;
    QTest::newRow("one value") << Bed {{220}} << true << false << 0;
    QTest::newRow("no values") << Bed {QList<double> {}} << true << false << 0;
    QTest::newRow("zero width") << Bed {{0, 220, 250}} << true << false << 0;
    QTest::newRow("negative depth") << Bed {{220, -1, 250}} << true << false << 0;
    // NaN compares false with everything, so a check for width <= 0 alone would let this bed
    // through.
    QTest::newRow("width not a number") << Bed {{std::nan(""), 220}} << true << false << 0;
    QTest::newRow("180 x 180 has no 200 grid") << Bed {{180, 180, 180}} << false << true << 10;
    QTest::newRow("300 x 250 has all") << Bed {{300, 250, 300}} << false << true << 11;
    // Width and depth are enough for a plate; the height may be missing.
    QTest::newRow("over a usable bed") << Bed {{180, 180}} << true << true << 10;
    QTest::newRow("the smaller side counts") << Bed {{500, 150}} << false << true << 10;
}

void MeshSceneTest::plate()
{
    QFETCH(Bed, bed);
    QFETCH(bool, over);
    QFETCH(bool, hasPlate);
    QFETCH(int, grids);

    // The part is wider than the 300 mm bed, yet that row expects no outline: the flag passed to
    // make() decides, not the sizes.
    const auto part = std::make_shared<const StlMesh>(BoxMesh::box({0, 0, 0}, {400, 300, 10}));
    const StageScene scene = MeshScene::make(part, std::nullopt, bed, over, "iso");
    QCOMPARE(scene.plate.has_value(), hasPlate);
    QCOMPARE(scene.outline.has_value(), hasPlate && over);
    if (!hasPlate)
        return;
    QCOMPARE(int(scene.plate->grids.size()), grids);
    // The grids have to be the first entries of gridSpacings in their order, so a small bed loses
    // spacings from the coarse end.
    for (int g = 0; g < grids; ++g) {
        const StageScene::Grid &grid = scene.plate->grids[size_t(g)];
        QCOMPARE(grid.spacing, MeshScene::gridSpacings[size_t(g)]);
        QCOMPARE(grid.lines.colour, StagePalette().borderSubtle);
        for (const auto &p : grid.lines.points)
            QCOMPARE(p[2], 0.0f);
    }
    // Half the width and half the depth, as the bed is centred on the origin: a 180 mm side runs
    // from −90 to 90.
    const float h = float(bed->at(0) / 2);
    const float d = float(bed->at(1) / 2);
    // Points are taken in pairs, one pair a segment, so each corner appears twice: it ends one
    // side and starts the next.
    const std::vector<std::array<float, 3>> border {{-h, -d, 0}, {h, -d, 0}, {h, -d, 0}, {h, d, 0},
        {h, d, 0}, {-h, d, 0}, {-h, d, 0}, {-h, -d, 0}};
    QCOMPARE(scene.plate->border.points, border);
    QCOMPARE(scene.plate->border.colour, StagePalette().borderStrong);
}

void MeshSceneTest::gridLinesStopShortOfTheEdges()
{
    // The edges lie at x = ±128 and y = ±100. The width is no multiple of 10, which shows from
    // where the lines are counted.
    const std::optional<StageScene::Plate> plate = MeshScene::plate(QList<double> {256, 200});
    QVERIFY(plate);
    const auto ten = std::find_if(plate->grids.begin(), plate->grids.end(),
        [](const StageScene::Grid &grid) { return grid.spacing == 10; });
    // Must come before the iterator is used, since the end iterator points at no grid.
    QVERIFY(ten != plate->grids.end());
    QList<float> xs;
    // A pair that starts at y = −100 is an x line. The first y line lies at −90, so it ends the
    // loop.
    const auto &points = ten->lines.points;
    // The x lines come first, each from the front edge to the back edge.
    for (size_t i = 0; i + 1 < points.size() && points[i][1] == -100; i += 2) {
        QCOMPARE(points[i][0], points[i + 1][0]);
        QCOMPARE(points[i + 1][1], 100.0f);
        xs.append(points[i][0]);
    }
    QList<float> expected;
    // Lines are counted from the left edge: −128 + 10 = −118 is the first, and 122 the last before
    // the edge at 128.
    for (int x = -118; x <= 122; x += 10)
        expected.append(float(x));
    QCOMPARE(expected.size(), 25);
    QCOMPARE(xs, expected);
    // The y lines then run from −90 to 90: 19 of them, none on the edges at ±100.
    QCOMPARE(points.size(), size_t(2 * (25 + 19)));
    QCOMPARE(points.back()[1], 90.0f);
}

void MeshSceneTest::gridNamesReadBackAsTheirSpacings()
{
    const std::optional<StageScene::Plate> plate = MeshScene::plate(QList<double> {300, 250});
    QVERIFY(plate);
    QStringList names;
    for (const StageScene::Grid &grid : plate->grids) {
        names.append(grid.name());
        QVERIFY(grid.name().startsWith("grid-"));
        // Skips the five characters of "grid-". A name that rounded its number, such as 0.3 for
        // 0.25, would not read back as the spacing.
        QCOMPARE(NumberText::parse(grid.name().mid(5)), std::optional<double>(grid.spacing));
    }
    QCOMPARE(names,
        QStringList({"grid-0.1", "grid-0.25", "grid-0.5", "grid-1", "grid-2", "grid-5", "grid-10",
            "grid-20", "grid-50", "grid-100", "grid-200"}));
}

void MeshSceneTest::fineGridsOfAVastBedAreLeftOut()
{
    // A bed of 1 km: its 0.1 mm grid alone would hold 20 million lines.
    const std::optional<StageScene::Plate> plate = MeshScene::plate(QList<double> {1e6, 1e6});
    QVERIFY(plate);
    // Also makes front() and back() below valid.
    QVERIFY(!plate->grids.empty());
    for (const StageScene::Grid &grid : plate->grids)
        QVERIFY2(grid.lines.points.size() <= 2 * size_t(MeshScene::maxGridLines),
            qPrintable(grid.name()));
    // At 50 mm there are 19,999 lines each way, 39,998 in all; at 20 mm there would be 99,998. A
    // change of maxGridLines can move this first spacing.
    QCOMPARE(plate->grids.front().spacing, 50.0);
    QCOMPARE(plate->grids.back().spacing, 200.0);
}

void MeshSceneTest::outlineIsTheFootprint()
{
    // The box is 20 by 10 mm, off centre and 1 mm up. The outline keeps only the size: ±10 and ±5
    // around the origin, at height 0.
    const StlMesh mesh = BoxMesh::box({5, -3, 1}, {25, 7, 4});
    const SceneLines outline = MeshScene::outline(mesh);
    const std::vector<std::array<float, 3>> expected {{-10, -5, 0}, {10, -5, 0}, {10, -5, 0},
        {10, 5, 0}, {10, 5, 0}, {-10, 5, 0}, {-10, 5, 0}, {-10, -5, 0}};
    QCOMPARE(outline.points, expected);
    QCOMPARE(outline.colour, StagePalette().danger);
}

void MeshSceneTest::untouchedPartStandsCentredOnTheBed_data()
{
    QTest::addColumn<QList<float>>("low");
    QTest::addColumn<QList<float>>("high");

    QTest::newRow("at the origin") << QList<float> {0, 0, 0} << QList<float> {20, 20, 20};
    // Here the offset has to lift the part by 12.5 and move it by 3.125 along x and 0.5 along y.
    QTest::newRow("below the bed") << QList<float> {-7.25f, -3, -12.5f} << QList<float> {1, 2, 3};
    QTest::newRow("far off") << QList<float> {1000.1f, -2000.3f, 333.3f}
                             << QList<float> {1000.7f, -1999.9f, 334.1f};
    // Without height the lowest and highest points are the same, and the part still has to come
    // down from 2 to 0.
    QTest::newRow("flat") << QList<float> {-4, 6, 2} << QList<float> {8, 9, 2};
}

void MeshSceneTest::untouchedPartStandsCentredOnTheBed()
{
    QFETCH(QList<float>, low);
    QFETCH(QList<float>, high);

    const auto mesh = std::make_shared<const StlMesh>(
        BoxMesh::box({low[0], low[1], low[2]}, {high[0], high[1], high[2]}));
    const StageScene scene
        = MeshScene::make(mesh, std::nullopt, QList<double> {200, 200}, false, "iso");
    // In "world": through "mesh" and the untouched "part".
    const Mat4 toWorld = scene.part * Mat4::translation(scene.meshOffset);
    Box box;
    const std::vector<float> &p = mesh->positions();
    for (size_t i = 0; i < p.size(); i += 3)
        box.include(toWorld.map({p[i], p[i + 1], p[i + 2]}));
    // QCOMPARE's tolerance is relative, so against 0.0 it is none at all: the offset has to cancel
    // exactly, even for the far off row.
    QCOMPARE(box.min.z, 0.0);
    // The sum of both ends is twice the centre, so it is zero only for a centred part.
    QCOMPARE(box.min.x + box.max.x, 0.0);
    QCOMPARE(box.min.y + box.max.y, 0.0);
    // In the scene the part stands on the plane y = 0, its box centred on the Y axis.
    const Box scenePart = [&] {
        Box b;
        for (size_t i = 0; i < p.size(); i += 3)
            b.include(scene.meshToScene().map({p[i], p[i + 1], p[i + 2]}));
        return b;
    }();
    // In the scene Y points up, so here y is the height and x and z span the bed.
    QVERIFY(std::abs(scenePart.min.y) < 1e-9);
    QVERIFY(std::abs(scenePart.centre().x) < 1e-9 && std::abs(scenePart.centre().z) < 1e-9);
}

void MeshSceneTest::noMeshGivesAnEmptyFramedScene()
{
    // The flag says the part is over the bed although there is no part; the plate must still come
    // and the outline must not.
    const StageScene scene
        = MeshScene::make(nullptr, std::nullopt, QList<double> {220, 220}, true, "iso");
    QVERIFY(!scene.mesh);
    QVERIFY(scene.normals.empty() && scene.groups.empty());
    QVERIFY(scene.plate);
    QVERIFY2(!scene.outline, "without a part nothing is over the bed");
    // With no mesh to frame, the camera is the one for a zero vector, so the empty bed still has a
    // defined view.
    QCOMPARE(scene.camera, MeshScene::camera(Vec3 {}, "iso"));
}

TOLVAN_TEST_MAIN(MeshSceneTest)
#include "tst_meshscene.moc"
