#include "TolvanTest.h"

#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/StlMesh.h"

#include <QtEndian>

namespace {

const RGB red(255, 0, 0);
const RGB green(0, 255, 0);
const RGB blue(0, 0, 255);
constexpr quint16 none = MeshColours::none;

QList<RGB> greys(int count)
{
    QList<RGB> palette;
    for (int i = 0; i < count; ++i)
        palette.append(RGB(quint8(i), quint8(i), quint8(i)));
    return palette;
}

template <typename Action> ColourError colourErrorOf(Action action)
{
    try {
        action();
    } catch (const ColourError &error) {
        return error;
    }
    return ColourError::brokenFile(QStringLiteral("(nothing was thrown)"));
}

} // namespace

class MeshColoursTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void readsHexColours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<RGB>>("colour");
        const std::optional<RGB> orange = RGB(255, 128, 0);
        QTest::newRow("blanks around, lower case") << QStringLiteral(" #ff8000\n") << orange;
        QTest::newRow("alpha ignored") << QStringLiteral("FF8000CC") << orange;
        QTest::newRow("five digits") << QStringLiteral("#FF800") << std::optional<RGB>();
        QTest::newRow("seven digits") << QStringLiteral("#FF8000C") << std::optional<RGB>();
        QTest::newRow("two number signs") << QStringLiteral("##FF8000") << std::optional<RGB>();
        QTest::newRow("not hex") << QStringLiteral("GG0000") << std::optional<RGB>();
        QTest::newRow("bad alpha") << QStringLiteral("FF8000ZZ") << std::optional<RGB>();
    }

    void readsHexColours()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<RGB>, colour);
        QCOMPARE(RGB::fromHex(text), colour);
        if (colour)
            QCOMPARE(colour->hex(), QStringLiteral("#FF8000"));
    }

    void rgbJsonRoundTrip()
    {
        const RGB colour(12, 0, 255);
        QCOMPARE(RGB::fromJson(colour.toJson()), std::optional<RGB>(colour));
        QCOMPARE(RGB::fromJson(QJsonObject {{"r", 256}, {"g", 0}, {"b", 0}}), std::nullopt);
        QCOMPARE(RGB::fromJson(QJsonObject {{"r", 1.5}, {"g", 0}, {"b", 0}}), std::nullopt);
    }

    void constructionChecksInOrder()
    {
        QCOMPARE(colourErrorOf([] { MeshColours(0, {}, {}); }), ColourError::tooManyTriangles(1));
        QCOMPARE(colourErrorOf([] { MeshColours(4'000'001, greys(65), {}); }),
            ColourError::tooManyTriangles(4'000'001));
        QCOMPARE(ColourError::tooManyTriangles(4'000'001).message(),
            QStringLiteral("This model has 4,000,001 triangles. Tolvan colours up to "
                           "4,000,000; simplify it or use a coarser build."));
        QCOMPARE(colourErrorOf([] {
            MeshColours(2, greys(65), {0, 0});
        }),
            ColourError::tooManyColours(65));
        QCOMPARE(colourErrorOf([] {
            MeshColours(3, greys(2), {0, 0});
        }).message(),
            QStringLiteral("The colour file is damaged and was ignored: 2 colour slots for "
                           "3 triangles."));
        QCOMPARE(colourErrorOf([] {
            MeshColours(2, greys(2), {none, 2});
        }),
            ColourError::slotPastPalette(2));
        const MeshColours largest(4'000'000, {}, std::vector<quint16>(4'000'000, none));
        QCOMPARE(largest.triangleCount(), 4'000'000);
        QVERIFY(!largest.hasPaint());
    }

    void addReusesAndRefusesPastTheLimit()
    {
        MeshColours colours(1, greys(64), {none});
        QCOMPARE(colours.add(RGB(5, 5, 5)), quint16(5));
        const ColourError error = colourErrorOf([&colours] { colours.add(red); });
        QCOMPARE(error, ColourError::tooManyColours(65));
        QCOMPARE(colours.palette().size(), 64);
    }

    void paintCountsChangedTriangles()
    {
        MeshColours colours(10, {red, green}, std::vector<quint16>(10, 0));
        QCOMPARE(colours.paint({5, 5, -1, 1'000'000}, 1), 1);
        QCOMPARE(colours.paint({5}, none), 0);
        QCOMPARE(colours.paint({5}, 2), 0);
        QCOMPARE(colours.shown(5), quint16(1));
        QCOMPARE(colours.shown(4), quint16(0));
        QCOMPARE(colours.shown(10), none);
        QCOMPARE(colours.colourAt(5), std::optional<RGB>(green));
        QCOMPARE(colours.colourOfSlot(none), std::nullopt);
        QVERIFY(colours.hasPaint());
        QCOMPARE(colours.fillAll(1), 9);
        QCOMPARE(colours.fillAll(1), 0);
        colours.erase();
        QVERIFY(!colours.hasPaint());
        QCOMPARE(colours.colourAt(5), std::optional<RGB>(red));
    }

    void takePaintCopiesOnlyPaintedTriangles()
    {
        MeshColours mine(4, {blue, red}, {0, 0, 0, 0});
        MeshColours theirs(4, {green, red}, {0, 0, 0, 0});
        theirs.paint({1}, 1); // red, which mine holds already
        theirs.paint({2}, 0); // green, new to mine
        QCOMPARE(mine.takePaint(theirs), 2);
        QCOMPARE(mine.palette(), (QList<RGB> {blue, red, green}));
        QCOMPARE(mine.paint(), (std::vector<quint16> {none, 1, 2, none}));
        QCOMPARE(mine.script(), (std::vector<quint16> {0, 0, 0, 0}));

        const MeshColours other(12, {}, std::vector<quint16>(12, none));
        QCOMPARE(colourErrorOf([&] { mine.takePaint(other); }).message(),
            QStringLiteral("The colour file is damaged and was ignored: the paint has 12 "
                           "triangles and this mesh has 4."));
    }

    void takePaintIsAllOrNothing()
    {
        MeshColours mine(3, greys(MeshColours::maxColours - 1), {0, 0, 0});
        MeshColours theirs(3, {red, green}, {0, 0, 0});
        theirs.paint({0}, 0);
        theirs.paint({1}, 1); // the second new colour no longer fits mine's palette
        const MeshColours before = mine;
        QVERIFY_THROWS_EXCEPTION(ColourError, mine.takePaint(theirs));
        QCOMPARE(mine.palette(), before.palette());
        QCOMPARE(mine.paint(), before.paint());
    }

    void usedListsShownSlotsInOrder()
    {
        MeshColours colours(4, {red, green, blue, RGB(1, 2, 3)}, {3, 0, 3, none});
        QCOMPARE(colours.used(), (QList<RGB> {red, RGB(1, 2, 3)}));
        colours.paint({1}, 2);
        QCOMPARE(colours.used(), (QList<RGB> {blue, RGB(1, 2, 3)}));
    }

    void colourFileRoundTrip()
    {
        MeshColours colours(3, {red, green}, {0, none, 1});
        colours.paint({2}, 0);
        const QByteArray bytes = colours.encoded();
        QCOMPARE(bytes.size(), 10 + 3 * 2 + 4 * 3);
        QVERIFY(bytes.startsWith("WXC1"));
        QCOMPARE(MeshColours::decode(bytes, 3), colours);
    }

    void refusesDamagedColourFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("expecting");
        QTest::addColumn<QString>("message");
        MeshColours colours(3, {red, green}, {0, none, 1});
        const QByteArray good = colours.encoded();
        const QString damaged = QStringLiteral("The colour file is damaged and was ignored: ");
        QTest::newRow("short") << good.left(9) << qint64(3)
                               << damaged + QStringLiteral("it is shorter than its header.");
        QTest::newRow("magic") << QByteArray("WXC2") + good.mid(4) << qint64(3)
                               << damaged + QStringLiteral("it is not a Tolvan colour file.");
        QTest::newRow("other count")
            << good << qint64(4)
            << damaged + QStringLiteral("it holds 3 triangles and the mesh has 4.");
        QTest::newRow("cut") << good.chopped(1) << qint64(3)
                             << damaged + QStringLiteral("it is 27 bytes and 28 were expected.");
        QByteArray wide = good;
        qToLittleEndian<quint16>(65, wide.data() + 8);
        QTest::newRow("palette of 65 before length")
            << wide << qint64(3) << ColourError::tooManyColours(65).message();
        QByteArray pastPalette = good;
        qToLittleEndian<quint16>(2, pastPalette.data() + 10 + 6 + 6 + 2); // paint of triangle 1
        QTest::newRow("paint slot past palette")
            << pastPalette << qint64(3)
            << QStringLiteral("A triangle points at colour 2, which the palette does not have. "
                              "The colour file and the mesh do not belong together.");
        QTest::newRow("zero triangles") << QByteArray("WXC1\0\0\0\0\0\0", 10) << qint64(0)
                                        << ColourError::tooManyTriangles(1).message();
    }

    void refusesDamagedColourFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, expecting);
        QFETCH(QString, message);
        QCOMPARE(colourErrorOf([&] { MeshColours::decode(bytes, expecting); }).message(), message);
    }

    void comparesGeometryWithinTolerance()
    {
        const StlMesh a(std::vector<float> {0, 0, 0, 1, 0, 0, 0, 1, 0});
        const StlMesh b(std::vector<float> {0, 0, 0.0005f, 1, 0, 0, 0, 1, 0});
        QVERIFY(MeshColours::sameGeometry(a, a, 0));
        QVERIFY(MeshColours::sameGeometry(a, b, 0.001f));
        QVERIFY(!MeshColours::sameGeometry(a, b, 0.0001f));
        const StlMesh two(std::vector<float>(18, 1.0f));
        QVERIFY(!MeshColours::sameGeometry(a, two, 1000));
    }
};

TOLVAN_TEST_MAIN(MeshColoursTest)
#include "tst_meshcolours.moc"
