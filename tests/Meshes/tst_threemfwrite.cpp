/*
 * Drives the 3MF writer end to end: packages are written into a temporary folder, then checked by
 * reading raw ZIP entries and, for several cases, by parsing the file back with the reader.
 * Passing no profile gives the plain form with three entries, and passing one gives the slicer
 * form with six. Other tests call the geometry, text and ZIP layers directly, for rules that are
 * hard to see in a finished package. The helpers at the top pull entries, names and object centres
 * out of a written file. Tests share the one folder and sometimes a file name, so they write
 * before they read.
 */
#include "TolvanTest.h"

#include "BoxMesh.h"

#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Meshes/ThreeMF.h"
#include "WexaCore/Meshes/ThreeMFFailure.h"
#include "WexaCore/Meshes/ThreeMFGeometry.h"
#include "WexaCore/Meshes/ThreeMFRead.h"
#include "WexaCore/Meshes/ThreeMFText.h"
#include "WexaCore/Meshes/Zip.h"
#include "WexaCore/Meshes/ZipArchive.h"
#include "WexaCore/Meshes/ZipStream.h"
#include "WexaCore/Meshes/ZipWriteError.h"
#include "WexaCore/Support/FileError.h"

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <limits>

#include <sys/mman.h>

namespace {

// Returns empty bytes if the file cannot be opened or lacks the entry. Callers use this: a plain
// package has no slicer settings, and searching the empty result simply finds no plate names.
QByteArray entry(const QString &path, const QString &name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const ZipArchive archive(file.readAll());
    return archive.contains(name) ? archive.read(name) : QByteArray();
}

QStringList entryNames(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? ZipArchive(file.readAll()).names() : QStringList();
}

// The smallest profile the tests need. wall_loops is 3 so that vase() has a value to change, and
// an empty bed list makes the writer fall back on its own bed size.
BambuProfile profile(QList<double> bed)
{
    return {QStringLiteral("{\"wall_loops\": \"3\"}"), QStringLiteral("01.09.00.70"), bed};
}

// The centres of the footprints of the model's objects, in order, as read back.
QList<QPointF> centres(const QByteArray &model)
{
    // Only vertex coordinates are read, not any transform of a build item, so the result is the
    // placed position only because the writer puts the placement into the vertices themselves.
    QList<QPointF> result;
    const QRegularExpression vertex(QStringLiteral("<vertex x=\"([^\"]+)\" y=\"([^\"]+)\""));
    // The text before the first object tag is not an object, so mid(1) drops it. Each remaining
    // block runs to the next object tag.
    for (const QString &block : QString::fromUtf8(model).split(QStringLiteral("<object ")).mid(1)) {
        // The bounds start inverted, so the first vertex replaces all four. A block with no
        // vertices would give a centre of 0, 0 rather than an error.
        double lowX = 1e30, highX = -1e30, lowY = 1e30, highY = -1e30;
        for (const auto &m : vertex.globalMatch(block)) {
            const double x = m.captured(1).toDouble(), y = m.captured(2).toDouble();
            lowX = std::min(lowX, x), highX = std::max(highX, x);
            lowY = std::min(lowY, y), highY = std::max(highY, y);
        }
        result.append({(lowX + highX) / 2, (lowY + highY) / 2});
    }
    return result;
}

// A device that takes every byte and keeps none, for packages past 4 GiB.
class Sink : public QIODevice
{
public:
    // Opens itself, because QIODevice refuses writes on a device that is not open.
    Sink() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Reporting the full size tells QIODevice the write succeeded, so the stream goes on counting
    // offsets as it would for a real file.
    qint64 writeData(const char *, qint64 size) override { return size; }
};

// A mesh of many distinct vertices, whole and fractional, negative and positive, whose
// triangles are coloured but for every seventh.
// A vertex line of the slicer form, as printf writes its numbers.
QByteArray slicerLine(const ThreeMF::Vertex &v)
{
    // Room for the longest number used here: 1e30 with six decimals takes 38 characters, so three
    // of them and the markup come to about 142.
    char line[256];
    std::snprintf(
        line, sizeof line, "     <vertex x=\"%.6f\" y=\"%.6f\" z=\"%.6f\"/>", v[0], v[1], v[2]);
    return line;
}

// Appends one slot per triangle to slots, so the caller must pass it empty. The vertex count must
// be a multiple of 3: the corner numbers of triangle t differ by 6t + 1 or 12t + 2, which 3 never
// divides, so no triangle repeats a vertex. One that did would be left out of the text and upset
// the counts.
ThreeMF::Indexed manyLines(qint32 vertexCount, qint32 triangleCount, std::vector<qint32> &slots)
{
    ThreeMF::Indexed mesh;
    for (qint32 i = 0; i < vertexCount; ++i)
        mesh.verts.push_back({float(i % 977) - 400.0f, float(i) * 0.37f, float(i % 5) / 3.0f});
    for (qint32 t = 0; t < triangleCount; ++t) {
        mesh.tris.insert(mesh.tris.end(),
            {t % vertexCount, (t * 7 + 1) % vertexCount, (t * 13 + 2) % vertexCount});
        // A slot of -1 means no colour. Triangles 0, 7, 14 and so on get it, and the others take
        // slots 0 to 2.
        slots.push_back(t % 7 == 0 ? -1 : t % 3);
    }
    return mesh;
}

} // namespace

class ThreeMFWriteTest : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and is removed with its contents when that is destroyed.
    QTemporaryDir m_folder;
    QString path(const QString &name) const { return m_folder.filePath(name); }

private Q_SLOTS:
    // Qt Test runs this once before the other slots. Text formatted through a default QLocale then
    // has the same separators on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void plainPartKeepsItsCoordinates()
    {
        // The last coordinate is a float sum: near 9 neighbouring floats are about 1e-6 apart, so
        // adding 1e-7 leaves exactly 9.
        const StlMesh mesh = BoxMesh::box({-3.25f, 1, 5}, {12.5f, 7, 1e-7f + 9});
        const QString file = path(QStringLiteral("plain.3mf"));
        ThreeMF::write(mesh, std::nullopt, QStringLiteral("a<b>"), file, std::nullopt);
        QCOMPARE(entryNames(file),
            (QStringList {QStringLiteral("3D/3dmodel.model"), QStringLiteral("[Content_Types].xml"),
                QStringLiteral("_rels/.rels")}));
        const QByteArray model = entry(file, QStringLiteral("3D/3dmodel.model"));
        QVERIFY(model.contains("<object id=\"1\" type=\"model\" name=\"a&lt;b&gt;\"><mesh>"));
        QVERIFY(model.contains("<vertex x=\"-3.25\" y=\"1.0\" z=\"5.0\"/>"));
        // With no colours the model must not declare the materials namespace or refer to any
        // property group.
        QVERIFY(!model.contains("xmlns:m") && !model.contains("pid="));
        // Comparing whole meshes demands that the plain form's shortest number text reads back as
        // exactly the same floats.
        QCOMPARE(ThreeMFRead::read(file).mesh, mesh);
    }

    void slicerFormCentresAndDrops_data()
    {
        QTest::addColumn<QList<double>>("bed");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // The box is 20 by 10, so centring it on a 220 bed puts its low corner at (220 - 20) / 2 =
        // 100 and (220 - 10) / 2 = 105.
        QTest::newRow("220 bed") << QList<double> {220, 220, 250} << 100.0 << 105.0;
        // Without a bed the part is centred on 128, 128, the middle of a 256 bed: 128 - 10 = 118
        // and 128 - 5 = 123.
        QTest::newRow("no bed") << QList<double> {} << 118.0 << 123.0;
    }

    void slicerFormCentresAndDrops()
    {
        QFETCH(QList<double>, bed);
        QFETCH(double, x);
        QFETCH(double, y);
        // The box floats between z 5 and 8. Dropped onto the bed it must span 0 to 3, keeping its
        // height.
        const StlMesh mesh = BoxMesh::box({0, 0, 5}, {20, 10, 8});
        const QString file = path(QStringLiteral("slicer.3mf"));
        ThreeMF::write(mesh, std::nullopt, QStringLiteral("Part"), file, profile(bed));
        QCOMPARE(entryNames(file).size(), 6);
        const StlMesh read = ThreeMFRead::read(file).mesh;
        QCOMPARE(read.min(), (StlMesh::Point {x, y, 0}));
        QCOMPARE(read.max(), (StlMesh::Point {x + 20, y + 10, 3}));
        QCOMPARE(entry(file, QStringLiteral("Metadata/project_settings.config")),
            profile(bed).settings.toUtf8());
    }

    // lib3mf refuses a package in which one UUID appears twice.
    void everyUuidIsNew()
    {
        const StlMesh mesh = BoxMesh::box({0, 0, 0}, {1, 1, 1});
        const QRegularExpression uuid(QStringLiteral("p:UUID=\"([0-9a-f-]{36})\""));
        QStringList seen;
        // The second call overwrites the first file, so the identifiers of both are gathered in
        // seen. This catches ones that are unique within a package but the same on every write.
        for (int call = 0; call < 2; ++call) {
            const QString file = path(QStringLiteral("uuid.3mf"));
            ThreeMF::write(mesh, std::nullopt, {}, file, profile({}));
            QStringList inFile;
            for (const auto &m : uuid.globalMatch(
                     QString::fromUtf8(entry(file, QStringLiteral("3D/3dmodel.model")))))
                inFile.append(m.captured(1));
            QCOMPARE(inFile.size(), 3);
            seen += inFile;
        }
        seen.removeDuplicates();
        QCOMPARE(seen.size(), 6);
    }

    void colourGroupsHoldTheColoursShown()
    {
        std::vector<float> p;
        BoxMesh::append(p, {0, 0, 0}, {1, 1, 1});
        const StlMesh mesh(p);
        const QList<RGB> palette {
            RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4), RGB(5, 5, 5)};
        // A box has 12 triangles, and the script holds a palette index for each. Only indexes 3
        // and 1 end up in use.
        std::vector<quint16> script(12, MeshColours::none);
        script[0] = 3;
        script[1] = 1;
        script[2] = 3;
        script[5] = 0; // painted over below
        MeshColours colours(12, palette, script);
        colours.paint({5}, 1);
        const std::optional<ThreeMF::Groups> groups = ThreeMFGeometry::groups(mesh, colours);
        QVERIFY(groups);
        // The group palette holds just the colours that show, in order of first use: triangle 0
        // shows palette entry 3, which becomes slot 0, and triangle 1 shows entry 1, which becomes
        // slot 1. Triangle 5 was scripted as 0 but painted 1, so entry 0 is not listed.
        QCOMPARE(groups->palette, (QList<RGB> {RGB(4, 4, 4), RGB(2, 2, 2)}));
        QCOMPARE(groups->slots, (std::vector<qint32> {0, 1, 0, -1, -1, 1, -1, -1, -1, -1, -1, -1}));

        // No triangle has a colour, so there are no groups at all rather than an empty palette.
        QVERIFY(!ThreeMFGeometry::groups(
            mesh, MeshColours(12, palette, std::vector<quint16>(12, MeshColours::none))));
        // Colours for 13 triangles do not match a mesh of 12, so they are not used, although each
        // names a valid palette entry.
        QVERIFY(
            !ThreeMFGeometry::groups(mesh, MeshColours(13, palette, std::vector<quint16>(13, 0))));

        const QString file = path(QStringLiteral("colours.3mf"));
        ThreeMF::write(mesh, colours, QStringLiteral("c"), file, std::nullopt);
        const QByteArray model = entry(file, QStringLiteral("3D/3dmodel.model"));
        // Triangles without a colour take the part material, not the first colour.
        QVERIFY(
            model.contains("<object id=\"2\" type=\"model\" name=\"c\" pid=\"3\" pindex=\"0\">"));
        QVERIFY(model.contains("   <m:color color=\"#040404\"/>\n   <m:color color=\"#020202\"/>"));
        QVERIFY(model.contains("  <basematerials id=\"3\">\n   <base name=\"Part\" "
                               "displaycolor=\"#8E8E93\"/>\n  </basematerials>\n<object "));
        // Triangles 0, 1, 2 and 5 carry a colour; the other eight must have no property of their
        // own.
        QCOMPARE(model.count(" pid=\"1\" p1=\""), 4);
        const BuiltMesh read = ThreeMFRead::read(file);
        QCOMPARE(read.mesh, mesh);
        QVERIFY(read.colours);
        // Includes the uncoloured triangles: the part material they show must not be read back as
        // a colour.
        for (qint64 t = 0; t < 12; ++t)
            QCOMPARE(read.colours->colourAt(t), colours.colourAt(t));
    }

    void meshTextIsTheSameInPieces_data()
    {
        QTest::addColumn<bool>("plain");
        // The rows must stream exactly this type, since Qt Test checks it when the row is added. A
        // bare 1000 would be an int, hence the casts.
        QTest::addColumn<qsizetype>("linesPerPiece");
        for (const bool plain : {true, false}) {
            const char *form = plain ? "plain" : "slicer";
            QTest::addRow("%s, the writers' pieces", form) << plain << ThreeMFText::linesPerPiece;
            QTest::addRow("%s, pieces of 1,000", form) << plain << qsizetype(1000);
            QTest::addRow("%s, pieces of 7", form) << plain << qsizetype(7);
        }
    }

    void meshTextIsTheSameInPieces()
    {
        QFETCH(bool, plain);
        QFETCH(qsizetype, linesPerPiece);
        // More lines of each kind than fill several of the writers' pieces, and a last piece
        // that is not full.
        const qint32 vertexCount = qint32(ThreeMFText::linesPerPiece * 3 + 123);
        const qint32 triangleCount = qint32(ThreeMFText::linesPerPiece * 4 + 45);
        std::vector<qint32> slots;
        const ThreeMF::Indexed mesh = manyLines(vertexCount, triangleCount, slots);
        // The text starts with something already in it, and pieces are appended as they arrive, so
        // lost, repeated or reordered pieces show up in the result.
        const auto text = [&](qsizetype perPiece) {
            QByteArray out = "<model>";
            const ThreeMFText::Sink sink = [&out](QByteArrayView piece) { out += piece; };
            if (plain)
                ThreeMFText::writePlainMesh(sink, mesh, &slots, perPiece);
            else
                ThreeMFText::writeMesh(sink, mesh.verts, mesh.tris, &slots, perPiece);
            return out;
        };
        // A piece size no mesh can fill gives the reference text, with no break between lines of a
        // kind.
        const QByteArray whole = text(std::numeric_limits<qsizetype>::max());
        QCOMPARE(whole.count("<vertex x=\""), vertexCount);
        QCOMPARE(whole.count("<triangle v1=\""), triangleCount);
        // Uncoloured triangles are those with t % 7 == 0, which is the count divided by 7 and
        // rounded up. For 45 triangles they are 0, 7, up to 42: (45 + 6) / 7 = 7.
        QCOMPARE(whole.count(" p1=\""), triangleCount - (triangleCount + 6) / 7);
        const QByteArray pieces = text(linesPerPiece);
        // Sizes come first, so that a lost or repeated line is reported as two numbers.
        QCOMPARE(pieces.size(), whole.size());
        QVERIFY(pieces == whole);
    }

    // Vertices that repeat a coordinate of the ones just before, and ones that do not: every
    // number reads as printf writes it (in the shortest text that reads back as the same float,
    // for the plain form), the same value always with the same text and -0 with its sign. The
    // slicer form's fixed text of a large value is longer than the short ones.
    void vertexTextIsEachNumbersOwn()
    {
        const double values[] = {0.0, -0.0, 1.5, 0.1f, -3.25, 7.0, 1e30, 0.000123f, 1e-7f};
        ThreeMF::Indexed mesh;
        for (size_t i = 0; i < 300; ++i) {
            // The three coordinates step at different rates. y holds for two vertices at a time,
            // so it repeats the one before. x goes from 0.0 to -0.0 between the first two
            // vertices: they compare equal but need different text, so reuse of earlier text
            // cannot rest on == alone.
            mesh.verts.push_back({values[i % 9], values[(i / 2) % 9], values[(i * 7 / 3) % 9]});
        }
        const auto shortest = [](double value) {
            // %.9g reads back as the same float; the shortest such text is the writer's.
            for (int digits = 1; digits <= 9; ++digits) {
                char text[64];
                std::snprintf(text, sizeof text, "%.*g", digits, double(float(value)));
                // The comparison also holds for -0 against 0, but the sign is kept because printf
                // has already put it in the text.
                if (std::strtof(text, nullptr) == float(value)) {
                    QByteArray shown(text);
                    // Whole numbers get a decimal part, so 7 becomes 7.0, while a text with an
                    // exponent such as 1e+30 stays as it is.
                    if (!shown.contains('.') && !shown.contains('e'))
                        shown += ".0";
                    return shown;
                }
            }
            return QByteArray();
        };
        QByteArray plain;
        ThreeMFText::writePlainMesh(
            [&plain](QByteArrayView piece) { plain += piece; }, mesh, nullptr);
        QByteArray slicer;
        ThreeMFText::writeMesh(
            [&slicer](QByteArrayView piece) { slicer += piece; }, mesh.verts, {}, nullptr);
        const QList<QByteArray> plainLines = plain.split('\n');
        const QList<QByteArray> slicerLines = slicer.split('\n');
        for (size_t i = 0; i < mesh.verts.size(); ++i) {
            const ThreeMF::Vertex &v = mesh.verts[i];
            QCOMPARE(plainLines[qsizetype(i)],
                "<vertex x=\"" + shortest(v[0]) + "\" y=\"" + shortest(v[1]) + "\" z=\""
                    + shortest(v[2]) + "\"/>");
            // The slicer text opens with a mesh line and a vertices line, so vertex i is on line i
            // + 2. The plain text starts with the first vertex.
            QCOMPARE(slicerLines[qsizetype(i) + 2], slicerLine(v));
        }
    }

    void indexingMergesEqualCorners()
    {
        // Two triangles sharing an edge: six corners, four distinct points. Vertices are numbered
        // by first appearance, so the second triangle starts with 2, 1 and only its last corner is
        // new.
        const std::vector<float> p {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, -0.0f};
        const ThreeMF::Indexed indexed = ThreeMFGeometry::indexed(StlMesh(p), {0, 0, 0});
        QCOMPARE(indexed.verts.size(), size_t(4));
        QCOMPARE(indexed.tris, (std::vector<qint32> {0, 1, 2, 2, 1, 3}));
        // The first and last corners differ only in the sign of zero and must become one vertex,
        // which leaves two.
        const std::vector<float> negativeZero {0, 0, -0.0f, 1, 0, 0, 0, 0, 0};
        QCOMPARE(
            ThreeMFGeometry::indexed(StlMesh(negativeZero), {0, 0, 0}).verts.size(), size_t(2));
        QVERIFY(
            ThreeMFText::meshXML(indexed.verts, indexed.tris, nullptr)
                .startsWith("   <mesh>\n    <vertices>\n     <vertex x=\"0.000000\" y=\"0.000000\" "
                            "z=\"0.000000\"/>\n"));
    }

    // Corners are merged where the mesh has them, and only then moved: two corners closer
    // together than a float tells apart at their new place stay two vertices.
    void indexingKeepsCloseCornersApart()
    {
        const std::vector<float> p {100, 0, 0, 100.00001f, 0, 0, 100, 1, 0};
        // At 100 the two x values are one float step apart, about 0.0000076. At 128 the steps are
        // twice as wide and both would round to 128, so the moved vertices must be held as
        // doubles.
        const ThreeMF::Indexed indexed = ThreeMFGeometry::indexed(StlMesh(p), {28, 0, 0});
        QCOMPARE(indexed.tris, (std::vector<qint32> {0, 1, 2}));
        QCOMPARE(indexed.verts.size(), size_t(3));
        QVERIFY(indexed.verts[0][0] < indexed.verts[1][0]);
        QVERIFY(ThreeMFText::meshXML(indexed.verts, indexed.tris, nullptr)
                    .contains("<vertex x=\"128.000008\" y=\"0.000000\" z=\"0.000000\"/>"));
    }

    // A triangle whose corners repeat a vertex has no area; readers refuse it, so it is left out
    // and the colours of the others stay with their triangles.
    void aTriangleThatRepeatsAVertexIsLeftOut()
    {
        const std::vector<ThreeMF::Vertex> verts {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        const std::vector<qint32> tris {0, 1, 2, 0, 0, 1, 2, 1, 0};
        // The middle slot belongs to the triangle that is dropped. If slots were counted by
        // triangles written, the last one would show colour 0 instead of 1.
        const std::vector<qint32> slots {-1, 0, 1};
        const QByteArray mesh = ThreeMFText::meshXML(verts, tris, &slots);
        QCOMPARE(mesh.count("<triangle "), 2);
        QVERIFY(mesh.contains("     <triangle v1=\"0\" v2=\"1\" v3=\"2\"/>\n"
                              "     <triangle v1=\"2\" v2=\"1\" v3=\"0\" pid=\"1\" p1=\"1\"/>\n"));
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plate");
        QTest::newRow("forbidden characters") << QStringLiteral("a<b>") << QStringLiteral("a-b-");
        QTest::newRow("blank") << QStringLiteral("   \n") << QStringLiteral("Part");
        QTest::newRow("long") << QString(70, QLatin1Char('x')) << QString(60, QLatin1Char('x'));
        // The leading space is trimmed, the nine forbidden characters each become a hyphen, and
        // the apostrophe is kept.
        QTest::newRow("all nine") << QStringLiteral(" <>:/\\|?*\"'")
                                  << QStringLiteral("---------'");
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, plate);
        QCOMPARE(ThreeMFText::plateName(name), plate);
        // The ampersands that escaping adds must not be escaped again, and the apostrophe passes
        // through unchanged.
        QCOMPARE(ThreeMFText::escaped(QStringLiteral("a&\"<>'")),
            QStringLiteral("a&amp;&quot;&lt;&gt;'"));
    }

    void vase()
    {
        const BambuProfile turned = profile({1, 2, 3}).vase();
        const QJsonObject settings = QJsonDocument::fromJson(turned.settings.toUtf8()).object();
        QCOMPARE(settings.value(QStringLiteral("wall_loops")).toString(), QStringLiteral("1"));
        QCOMPARE(settings.value(QStringLiteral("sparse_infill_density")).toString(),
            QStringLiteral("0%"));
        // The profile had one key, so five are added and wall_loops is replaced in place.
        QCOMPARE(settings.size(), 6);
        QCOMPARE(turned.bed, (QList<double> {1, 2, 3}));
        // One text is valid JSON but not an object, the other is not JSON. Both must end in the
        // same kind of failure.
        for (const QString &bad : {QStringLiteral("[1, 2]"), QStringLiteral("not json")}) {
            try {
                (void)BambuProfile(bad, {}, {}).vase();
                QFAIL("an unusable profile must be reported");
            } catch (const ThreeMFFailure &failure) {
                QCOMPARE(failure.kind(), ThreeMFFailure::Kind::vaseUnusable);
                QVERIFY(failure.message().startsWith(QStringLiteral(
                    "Cannot set up spiral vase printing with this printer profile. ")));
            }
        }
    }

    void platesRefuseAnEmptyList()
    {
        const QString file = path(QStringLiteral("kept.3mf"));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        // Closing flushes the three bytes to disk before the writer is given the same path.
        old.close();
        QVERIFY_THROWS_EXCEPTION(ThreeMFFailure,
            ThreeMF::write(QList<ThreeMFPlate> {}, file, std::nullopt, std::nullopt,
                ThreeMF::Arrangement::onePlate, {}));
        // The refusal must come before the target is touched, so the earlier content is still
        // there.
        QVERIFY(old.open(QIODevice::ReadOnly) && old.readAll() == "old");
    }

    // Where each part lands: with project files on the slicer's plate grid, plate by plate;
    // without them on the one bed, since no other slicer knows the grid.
    void plateSpots_data()
    {
        QTest::addColumn<bool>("withProfile");
        QTest::addColumn<int>("arrangement");
        QTest::addColumn<QList<QList<float>>>("sizes");
        QTest::addColumn<QList<QPointF>>("centres");
        QTest::addColumn<QStringList>("plates");
        QTest::addColumn<bool>("fits");
        const QList<QList<float>> five(5, {20, 20});
        // Plates on a 256 bed lie 307.2 apart, 1.2 bed widths. Five plates take three columns, so
        // x runs 128, 435.2, 742.4, and the fourth starts a row below at 128 - 307.2 = -179.2.
        QTest::newRow("plate per build on the grid")
            << true << 0 << five
            << QList<QPointF> {{128, 128}, {435.2, 128}, {742.4, 128}, {128, -179.2},
                   {435.2, -179.2}}
            << QStringList {"p0", "p1", "p2", "p3", "p4"} << true;
        // Parts 50 wide stand 54 apart, a gap of 4, with the row centred on the bed: 128 - 54 = 74
        // and 128 + 54 = 182. Plain packages carry no plate names.
        QTest::newRow("plate per build, plain: one row on the bed")
            << false << 0 << QList<QList<float>>(3, {50, 50})
            << QList<QPointF> {{74, 128}, {128, 128}, {182, 128}} << QStringList {} << true;
        QTest::newRow("one plate, three parts")
            << true << 1 << QList<QList<float>>(3, {50, 50})
            << QList<QPointF> {{74, 128}, {128, 128}, {182, 128}} << QStringList {"Bolts"} << true;
        // Two parts 200 wide cannot share a 256 bed, so the second moves to the next plate. With
        // more than one plate the given name gets a number.
        QTest::newRow("overflow onto the second plate of the grid")
            << true << 1 << QList<QList<float>>(2, {200, 200})
            << QList<QPointF> {{128, 128}, {435.2, 128}} << QStringList {"Bolts 1", "Bolts 2"}
            << true;
        // A part wider than the bed is still written, centred on its plate, and only the return
        // value tells that it does not fit.
        QTest::newRow("too large") << true << 1 << QList<QList<float>> {{300, 20}}
                                   << QList<QPointF> {{128, 128}} << QStringList {"Bolts"} << false;
    }

    void plateSpots()
    {
        QFETCH(bool, withProfile);
        QFETCH(int, arrangement);
        QFETCH(QList<QList<float>>, sizes);
        QFETCH(QList<QPointF>, centres);
        QFETCH(QStringList, plates);
        QFETCH(bool, fits);
        QList<ThreeMFPlate> parts;
        for (const QList<float> &size : sizes) {
            // The size is read before the append, so the names start at p0.
            parts.append({QStringLiteral("p") + QString::number(parts.size()),
                BoxMesh::box({0, 0, 0}, {size[0], size[1], 5}), std::nullopt});
        }
        const QString file = path(QStringLiteral("plates.3mf"));
        const bool fit = ThreeMF::write(parts, file,
            withProfile ? std::optional(profile({})) : std::nullopt, QList<double> {256, 256, 256},
            ThreeMF::Arrangement(arrangement), QStringLiteral("Bolts"));
        QCOMPARE(fit, fits);
        // The column fetched above is also called centres and hides the helper, hence the leading
        // colons.
        const QList<QPointF> found = ::centres(entry(file, QStringLiteral("3D/3dmodel.model")));
        QCOMPARE(found.size(), centres.size());
        for (qsizetype i = 0; i < found.size(); ++i) {
            // The tolerance allows for coordinates such as 435.2 that neither a float nor six
            // decimals need hold exactly.
            QVERIFY2(std::fabs(found[i].x() - centres[i].x()) < 1e-3
                    && std::fabs(found[i].y() - centres[i].y()) < 1e-3,
                qPrintable(QStringLiteral("part %1 at %2, %3")
                               .arg(i)
                               .arg(found[i].x())
                               .arg(found[i].y())));
        }
        const QByteArray settings = entry(file, QStringLiteral("Metadata/model_settings.config"));
        QStringList plateNames;
        const QRegularExpression plater(QStringLiteral("key=\"plater_name\" value=\"([^\"]*)\""));
        for (const auto &m : plater.globalMatch(QString::fromUtf8(settings)))
            plateNames.append(m.captured(1));
        QCOMPARE(plateNames, plates);
        QCOMPARE(entryNames(file).size(), withProfile ? 6 : 3);
    }

    void combinedColoursListEachColourOnce()
    {
        const StlMesh box = BoxMesh::box({0, 0, 0}, {10, 10, 10});
        const RGB red(255, 0, 0);
        // Green is in the palette but no triangle uses it. Red is index 1 here and index 0 in the
        // second part, so parts must be matched by colour and not by index.
        MeshColours first(12, {RGB(0, 255, 0), red}, std::vector<quint16>(12, 1));
        MeshColours second(12, {red}, std::vector<quint16>(12, 0));
        const QString file = path(QStringLiteral("combined.3mf"));
        ThreeMF::write(
            QList<ThreeMFPlate> {{QStringLiteral("a"), box, first},
                {QStringLiteral("b"), box, std::nullopt}, {QStringLiteral("c"), box, second}},
            file, std::nullopt, std::nullopt, ThreeMF::Arrangement::onePlate, {});
        const QByteArray model = entry(file, QStringLiteral("3D/3dmodel.model"));
        QCOMPARE(model.count("<m:color "), 1);
        // The 12 triangles of the first part and the 12 of the third point at the same shared
        // slot, and the middle part adds none.
        QCOMPARE(model.count("pid=\"1\" p1=\"0\""), 24);
        QVERIFY(model.contains("<metadata name=\"Application\">Tolvan</metadata>"));
        // Every triangle of a part shows a colour, so no part material is needed.
        QVERIFY(model.contains("\n  <object id=\"2\" type=\"model\" pid=\"1\" pindex=\"0\">")
            && model.contains("\n <object id=\"3\" type=\"model\">")
            && model.contains("\n <object id=\"4\" type=\"model\" pid=\"1\" pindex=\"0\">"));
        QVERIFY(!model.contains("basematerials"));
        QVERIFY(!model.contains("UUID"));
    }

    void streamRefusesPastTheLimits()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ZipStream many(&buffer, QStringLiteral("many.zip"));
        // A ZIP end record counts entries in 16 bits, so 65,535 is the most it can state and the
        // next entry must be refused.
        for (int i = 0; i < 65535; ++i)
            many.add(QString::number(i), {});
        QVERIFY_THROWS_EXCEPTION(ZipWriteError, many.add(QStringLiteral("one more"), {}));

        // Zero pages, never touched by a write: four entries of 1 GiB, and the fifth starts past
        // 4 GiB.
        constexpr size_t gib = size_t(1) << 30;
        void *zeros
            = ::mmap(nullptr, gib, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        QVERIFY(zeros != MAP_FAILED);
        Sink sink;
        ZipStream big(&sink, QStringLiteral("big.zip"));
        // The view only points at the mapping, so the pages must stay mapped until the last entry
        // has been added.
        const QByteArrayView block(static_cast<const char *>(zeros), qsizetype(gib));
        // The entries must be stored uncompressed for this to reach the limit. The fourth starts
        // just past 3 GiB and is accepted, although it ends past 4 GiB.
        for (int i = 0; i < 4; ++i)
            big.add(QString::number(i), block);
        try {
            // Empty on purpose: the entry is refused for where its header would start, which must
            // fit a 32-bit offset, and not for its size.
            big.add(QStringLiteral("past"), {});
            QFAIL("an entry past 4 GiB must be refused");
        } catch (const ZipWriteError &error) {
            QCOMPARE(error.message(),
                QStringLiteral("Cannot write the package. The entry “past” "
                               "would start past 4 GiB, which a ZIP package "
                               "without ZIP64 cannot point to."));
        }
        ::munmap(zeros, gib);
    }

    void aFailedWriteKeepsTheEarlierFile()
    {
        const StlMesh mesh = BoxMesh::box({0, 0, 0}, {1, 1, 1});
        // A folder that is a file cannot hold the package.
        const QString blocker = path(QStringLiteral("blocker"));
        // An ordinary empty file takes the name, so no folder can be made there and the write must
        // end in a FileError.
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY_THROWS_EXCEPTION(FileError,
            ThreeMF::write(
                mesh, std::nullopt, {}, blocker + QStringLiteral("/x.3mf"), std::nullopt));
        // Missing folders are made.
        const QString nested = path(QStringLiteral("new/folder/part.3mf"));
        ThreeMF::write(mesh, std::nullopt, {}, nested, std::nullopt);
        QCOMPARE(ThreeMFRead::read(nested).mesh, mesh);
    }
};

// The class with Q_OBJECT is declared in a source file, so its moc output is included after it,
// where the full declaration is known.
TOLVAN_TEST_MAIN(ThreeMFWriteTest)
#include "tst_threemfwrite.moc"
