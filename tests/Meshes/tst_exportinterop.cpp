#include "TolvanTest.h"

#include "MeshCompare.h"
#include "PeerPrograms.h"

#include "WexaCore/Meshes/Placement.h"
#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Meshes/ThreeMF.h"
#include "WexaCore/Meshes/ThreeMFRead.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <numeric>

class ExportInteropTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    std::optional<StlMesh> m_part; // a cube with a sphere on top, apart from a small cube
    std::optional<MeshColours> m_colours;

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
    }

    // Every form written is read by lib3mf without a warning and by PrusaSlicer as one manifold
    // part of the expected size and facet count, and our own reader gets back the same mesh and
    // colours.
    void peersReadEveryForm_data()
    {
        QTest::addColumn<bool>("coloured");
        QTest::addColumn<bool>("withProfile");
        QTest::addColumn<int>("parts");
        QTest::newRow("plain") << false << false << 1;
        QTest::newRow("coloured") << true << false << 1;
        QTest::newRow("with profile") << true << true << 1;
        QTest::newRow("several plates, plain") << true << false << 3;
        QTest::newRow("several plates, with profile") << true << true << 3;
    }

    void peersReadEveryForm()
    {
        QFETCH(bool, coloured);
        QFETCH(bool, withProfile);
        QFETCH(int, parts);
        const StlMesh &part = *m_part;
        const std::optional<MeshColours> colours = coloured ? m_colours : std::nullopt;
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
            // The cube with its sphere, and the small cube beside it.
            QCOMPARE(info.value(QStringLiteral("number_of_parts")).toInt(), 2);
            for (int axis = 0; axis < 3; ++axis) {
                const QString key = QStringLiteral("size_") + QLatin1Char("xyz"[axis]);
                QVERIFY(std::fabs(info.value(key).toDouble() - part.size()[size_t(axis)]) < 1e-3);
            }
        }

        const QStringList items
            = PeerPrograms::lib3mfItems(QStringLiteral(TOLVAN_LIB3MF_CHECK), file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(items.size(), parts);
        for (const QString &item : items) {
            const QStringList fields = item.split(QLatin1Char(' '));
            QCOMPARE(fields.value(1).toLongLong(), part.triangleCount());
            // A coloured object carries a default colour, which lib3mf gives every triangle
            // without one of its own.
            QCOMPARE(fields.value(3).toLongLong(), coloured ? part.triangleCount() : 0);
            if (coloured)
                QCOMPARE(fields.mid(4),
                    (QStringList {QStringLiteral("#123456"), QStringLiteral("#C55100")}));
        }

        const BuiltMesh read = ThreeMFRead::read(file);
        QCOMPARE(read.mesh.triangleCount(), part.triangleCount() * parts);
        if (parts == 1 && !withProfile) {
            // The plain form writes the shortest text that reads back as the same float.
            QCOMPARE(read.mesh, part);
        } else if (parts == 1) {
            const ThreeMF::Point offset = ThreeMF::centring(part, 128, 128);
            std::vector<float> moved = part.positions();
            for (size_t i = 0; i < moved.size(); ++i)
                moved[i] += offset[i % 3];
            QVERIFY(MeshCompare::sameTriangles(read.mesh, StlMesh(moved), 1e-5f));
        }
        QCOMPARE(read.colours.has_value(), coloured);
        for (qint64 t = 0; coloured && t < read.mesh.triangleCount(); ++t)
            QCOMPARE(read.colours->colourAt(t), m_colours->colourAt(t % part.triangleCount()));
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
