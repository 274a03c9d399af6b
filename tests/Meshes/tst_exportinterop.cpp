#include "TolvanTest.h"

#include "BoxMesh.h"
#include "MeshCompare.h"
#include "PeerPrograms.h"

#include "WexaCore/Meshes/Placement.h"
#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Meshes/ThreeMF.h"
#include "WexaCore/Meshes/ThreeMFGeometry.h"
#include "WexaCore/Meshes/ThreeMFRead.h"

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <numeric>

namespace {

// How many triangles show each colour ("#RRGGBB"), and how many show none ("").
QMap<QString, qint64> colourCounts(const MeshColours &colours)
{
    QMap<QString, qint64> counts;
    for (qint64 t = 0; t < colours.triangleCount(); ++t) {
        const std::optional<RGB> colour = colours.colourAt(t);
        ++counts[colour ? colour->hex() : QString()];
    }
    return counts;
}

// The same of a lib3mf item line: a base material or no property counts as no colour, since
// either is the part's own.
QMap<QString, qint64> colourCounts(const QString &item)
{
    QMap<QString, qint64> counts;
    for (const QString &field : item.split(QLatin1Char(' ')).mid(3)) {
        const QString property = field.section(QLatin1Char('='), 0, 0);
        const qint64 count = field.section(QLatin1Char('='), 1).toLongLong();
        const bool own = property == QStringLiteral("none") || property.startsWith(u"base#");
        counts[own ? QString() : property] += count;
    }
    return counts;
}

} // namespace

class ExportInteropTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    std::optional<StlMesh> m_part; // a cube with a sphere on top, apart from a small cube
    std::optional<MeshColours> m_colours;
    std::optional<StlMesh> m_cube; // a 20 mm cube whose first face is painted red
    std::optional<MeshColours> m_cubeColours;

private Q_SLOTS:
    void initTestCase()
    {
        const QString stl = m_folder.filePath(QStringLiteral("part.stl"));
        const QString error = PeerPrograms::openscad(
            QStringLiteral("cube(20); translate([10, 10, 20]) sphere(r = 8, $fn = 24); "
                           "translate([30, 0, 0]) cube(5);"),
            stl, QStringLiteral("binstl"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_part = StlMesh::fromData(PeerPrograms::readAll(stl));
        const qint64 count = m_part->triangleCount();
        std::vector<quint16> script(size_t(count), MeshColours::none);
        for (qint64 t = 0; t < count; t += 3)
            script[size_t(t)] = 0;
        m_colours = MeshColours(count, {RGB(0xC5, 0x51, 0x00), RGB(0x12, 0x34, 0x56)}, script);
        std::vector<qint64> painted(size_t(count / 2));
        std::iota(painted.begin(), painted.end(), 0);
        m_colours->paint(painted, 1);

        m_cube = BoxMesh::box({0, 0, 0}, {20, 20, 20});
        m_cubeColours = MeshColours(12, {}, std::vector<quint16>(12, MeshColours::none));
        m_cubeColours->paint({0, 1}, m_cubeColours->add(RGB(0xFF, 0, 0)));
    }

    // Every form written is read by lib3mf without a warning and by PrusaSlicer as manifold
    // objects of the expected size and facet count; lib3mf gives every triangle its own colour,
    // and a triangle without one no colour or the part's own; and our own reader gets back the
    // same mesh and colours.
    void peersReadEveryForm_data()
    {
        QTest::addColumn<bool>("cube");
        QTest::addColumn<bool>("coloured");
        QTest::addColumn<bool>("withProfile");
        QTest::addColumn<int>("parts");
        QTest::newRow("plain") << false << false << false << 1;
        QTest::newRow("coloured") << false << true << false << 1;
        QTest::newRow("with profile") << false << true << true << 1;
        QTest::newRow("several plates, plain") << false << true << false << 3;
        QTest::newRow("several plates, with profile") << false << true << true << 3;
        QTest::newRow("cube with one face painted") << true << true << false << 1;
        QTest::newRow("cube with one face painted, with profile") << true << true << true << 1;
        QTest::newRow("cubes with one face painted, several plates") << true << true << true << 3;
    }

    void peersReadEveryForm()
    {
        QFETCH(bool, cube);
        QFETCH(bool, coloured);
        QFETCH(bool, withProfile);
        QFETCH(int, parts);
        const StlMesh &part = cube ? *m_cube : *m_part;
        const std::optional<MeshColours> colours = !coloured ? std::nullopt
            : cube                                           ? m_cubeColours
                                                             : m_colours;
        const std::optional<BambuProfile> bambu = withProfile
            ? std::optional(
                BambuProfile(QStringLiteral("{}"), QStringLiteral("1.9"), {256, 256, 256}))
            : std::nullopt;
        const QString file = m_folder.filePath(QStringLiteral("out.3mf"));
        if (parts == 1) {
            ThreeMF::write(part, colours, QStringLiteral("Part"), file, bambu);
        } else {
            QList<ThreeMFPlate> plates(parts, ThreeMFPlate(QStringLiteral("p"), part, colours));
            QVERIFY(ThreeMF::write(plates, file, bambu, std::nullopt,
                ThreeMF::Arrangement::platePerBuild, QStringLiteral("Stack")));
        }

        QString error;
        const QList<QHash<QString, QString>> objects = PeerPrograms::prusaInfo(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(objects.size(), parts);
        for (const QHash<QString, QString> &info : objects) {
            QCOMPARE(info.value(QStringLiteral("manifold")), QStringLiteral("yes"));
            QCOMPARE(
                info.value(QStringLiteral("number_of_facets")).toLongLong(), part.triangleCount());
            // The cube with its sphere and the small cube beside it, or the one cube.
            QCOMPARE(info.value(QStringLiteral("number_of_parts")).toInt(), cube ? 1 : 2);
            for (int axis = 0; axis < 3; ++axis) {
                const QString key = QStringLiteral("size_") + QLatin1Char("xyz"[axis]);
                QVERIFY(std::fabs(info.value(key).toDouble() - part.size()[size_t(axis)]) < 1e-3);
            }
        }

        const QStringList items
            = PeerPrograms::lib3mfItems(QStringLiteral(TOLVAN_LIB3MF_CHECK), file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(items.size(), parts);
        const QMap<QString, qint64> expected = colours
            ? colourCounts(*colours)
            : QMap<QString, qint64> {{QString(), part.triangleCount()}};
        for (const QString &item : items) {
            QCOMPARE(item.section(QLatin1Char(' '), 1, 1).toLongLong(), part.triangleCount());
            QCOMPARE(colourCounts(item), expected);
        }

        const BuiltMesh read = ThreeMFRead::read(file);
        QCOMPARE(read.mesh.triangleCount(), part.triangleCount() * parts);
        if (parts == 1 && !withProfile) {
            // The plain form writes the shortest text that reads back as the same float.
            QCOMPARE(read.mesh, part);
        } else if (parts == 1) {
            // Moved in double and written with six decimals, each coordinate reads back within
            // a float's step at the bed's centre (1.5e-5 mm between 128 and 256).
            const ThreeMF::Point offset = ThreeMFGeometry::centring(part, 128, 128);
            std::vector<float> moved = part.positions();
            for (size_t i = 0; i < moved.size(); ++i)
                moved[i] = float(double(moved[i]) + double(offset[i % 3]));
            QVERIFY(MeshCompare::sameTriangles(read.mesh, StlMesh(moved), 2e-5f));
        }
        QCOMPARE(read.colours.has_value(), coloured);
        for (qint64 t = 0; coloured && t < read.mesh.triangleCount(); ++t)
            QCOMPARE(read.colours->colourAt(t), colours->colourAt(t % part.triangleCount()));
    }

    // Corners closer together than a 32-bit float tells apart where the part lands on the bed
    // stay apart, so no triangle repeats a vertex and lib3mf reads the file.
    void closeCornersStayApart_data()
    {
        QTest::addColumn<bool>("withProfile");
        QTest::addColumn<int>("parts");
        QTest::newRow("with profile") << true << 1;
        QTest::newRow("several plates, plain") << false << 2;
        QTest::newRow("several plates, with profile") << true << 2;
    }

    void closeCornersStayApart()
    {
        QFETCH(bool, withProfile);
        QFETCH(int, parts);
        // A sliver 1e-5 mm thick at x = 100: centred on a 256 mm bed, both its sides land
        // nearest to the same float, 128.
        const StlMesh sliver = BoxMesh::box({100, 100, 0}, {100.00001f, 110, 10});
        const std::optional<BambuProfile> bambu = withProfile
            ? std::optional(
                BambuProfile(QStringLiteral("{}"), QStringLiteral("1.9"), {256, 256, 256}))
            : std::nullopt;
        const QString file = m_folder.filePath(QStringLiteral("sliver.3mf"));
        if (parts == 1) {
            ThreeMF::write(sliver, std::nullopt, QStringLiteral("Sliver"), file, bambu);
        } else {
            QList<ThreeMFPlate> plates(
                parts, ThreeMFPlate(QStringLiteral("s"), sliver, std::nullopt));
            QVERIFY(ThreeMF::write(plates, file, bambu, std::nullopt,
                ThreeMF::Arrangement::onePlate, QStringLiteral("Slivers")));
        }
        QString error;
        const QStringList items
            = PeerPrograms::lib3mfItems(QStringLiteral(TOLVAN_LIB3MF_CHECK), file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(items, QStringList(parts, QStringLiteral("item 12 8 none=12")));
        QCOMPARE(PeerPrograms::prusaInfo(file, &error).size(), parts);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void admeshReadsThePlacedStl()
    {
        const StlMesh placed = Placement {10, -5, 0, 30, 15, 0}.applied(*m_part);
        const QString file = m_folder.filePath(QStringLiteral("placed.stl"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(placed.binarySTL()) > 0);
        out.close();
        QProcess process;
        process.start(QStringLiteral("admesh"), {file});
        QVERIFY(process.waitForFinished(60000));
        const QString report = QString::fromLocal8Bit(process.readAll());
        static const QRegularExpression facets(QStringLiteral("Number of facets\\s*:\\s*(\\d+)"));
        QCOMPARE(facets.match(report).captured(1).toLongLong(), m_part->triangleCount());
        static const QRegularExpression minZ(QStringLiteral("Min Z =\\s*(-?[\\d.]+)"));
        QVERIFY2(std::fabs(minZ.match(report).captured(1).toDouble()) < 1e-3, qPrintable(report));
    }
};

TOLVAN_TEST_MAIN(ExportInteropTest)
#include "tst_exportinterop.moc"
