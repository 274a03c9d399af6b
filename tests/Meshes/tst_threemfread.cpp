/*
 * Checks how a 3MF package becomes one mesh with optional colours, and which message each kind of
 * damage gives. Small models are built as XML text and either wrapped in a stored archive for
 * ThreeMFRead::parse or fed straight to ModelReader::parse in pieces of chosen size. The second
 * way shows that the result does not depend on where the pieces end. Further tests cover
 * compressed parts, size limits, files on disk, and packages written by OpenSCAD, PrusaSlicer and
 * lib3mf. Many expected messages hold byte offsets, so a change to the XML builders also changes
 * those numbers.
 */
#include "TolvanTest.h"

#include "MeshCompare.h"
#include "PeerPrograms.h"
#include "TestErrors.h"
#include "TestFiles.h"
#include "WexaCore/Meshes/ModelReader.h"
#include "WexaCore/Meshes/ThreeMFRead.h"
#include "WexaCore/Meshes/Zip.h"

#include <QtEndian>

#include <zlib.h>

#include <cmath>
#include <cstring>

namespace {

// The name of the model part inside the archive, which the messages about the archive repeat.
const QString model = QStringLiteral("3D/3dmodel.model");

QString fixture(const char *name)
{
    return QStringLiteral(TOLVAN_FIXTURES "/Meshes/") + QLatin1String(name);
}

using TestErrors::failureOf;

// A model part around the given resources: a unit triangle's three vertices come first unless
// the text brings its own.
QByteArray modelXml(const QByteArray &resources)
{
    // The build element stays empty, and the meshes are read all the same: they come from the
    // resources and not from build items.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model unit=\"millimeter\" "
           "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\" "
           "xmlns:m=\"http://schemas.microsoft.com/3dmanufacturing/material/2015/02\">"
           "<resources>"
        + resources + "</resources><build/></model>";
}

// The corners of a unit triangle. Valid indices are 0 to 2, and a vertex added before the closing
// tag gets index 3.
const QByteArray vertices = "<vertices><vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"1\" y=\"0\" "
                            "z=\"0\"/><vertex x=\"0\" y=\"1\" z=\"0\"/></vertices>";

QByteArray meshXml(const QByteArray &triangles, const QByteArray &before = {})
{
    // Colour groups passed in `before` come ahead of the object, so they are known by the time a
    // triangle refers to them.
    return modelXml(before + "<object id=\"9\"><mesh>" + vertices + "<triangles>" + triangles
        + "</triangles></mesh></object>");
}

BuiltMesh parseModel(const QByteArray &xml)
{
    // The detour through a stored archive puts the package reader to the test along with the XML
    // reader.
    return ThreeMFRead::parse(Zip::stored({{model, xml}}));
}

// The groups share one palette: group 1 takes entries 0 to 2 and group 2 takes 3 and 4. A colour
// index within group 2 is therefore moved up by 3.
const QByteArray twoGroups = "<m:colorgroup id=\"1\"><m:color color=\"#FF0000\"/><m:color "
                             "color=\"#00FF00\"/><m:color color=\"#0000FF80\"/></m:colorgroup>"
                             "<basematerials id=\"2\"><base displaycolor=\"#111111\"/><base "
                             "displaycolor=\"nonsense\"/></basematerials>";

// The part handed to the reader in pieces that end at the given offsets, ascending, and after
// the last of them in pieces as large as the reader asks for.
ModelReader::Parsed parseInPieces(const QByteArray &xml, const QList<qsizetype> &cuts = {})
{
    // Counts the bytes handed out so far. The source holds this variable and the document by
    // reference, so it must not be used after this function returns.
    qsizetype at = 0;
    return ModelReader::parse(xml.size(), [&](char *out, qsizetype capacity) {
        qsizetype end = xml.size();
        for (const qsizetype cut : cuts) {
            // The first cut beyond the current position ends the piece. With the cuts 4 and 9 and
            // 4 bytes already given, the next piece is bytes 4 to 8.
            if (cut > at) {
                end = cut;
                break;
            }
        }
        // A piece larger than the reader's buffer is given over several calls. At the end of the
        // document the count is 0, which tells the reader that nothing follows.
        const qsizetype count = std::min(capacity, end - at);
        std::memcpy(out, xml.constData() + at, size_t(count));
        at += count;
        return count;
    });
}

QList<qsizetype> everyByte(const QByteArray &xml)
{
    // A document of five bytes gets the cuts 1 to 4, and the last byte comes as the rest. The
    // source searches this list from the front on each call, so the work grows with the square of
    // the length; keep it for short documents.
    QList<qsizetype> cuts;
    for (qsizetype at = 1; at < xml.size(); ++at)
        cuts.append(at);
    return cuts;
}

// What a parse gives, or its failure, in one comparable text.
QString outcome(const std::function<ModelReader::Parsed()> &parse)
{
    // Success and failure both become text, so a row can expect either one in the same column.
    try {
        const ModelReader::Parsed parsed = parse();
        QStringList parts;
        // QString::number writes six significant digits, so this text compares values only to that
        // precision.
        for (const float value : parsed.vertices)
            parts.append(QString::number(value));
        parts.append(QStringLiteral("|"));
        for (const float value : parsed.positions)
            parts.append(QString::number(value));
        parts.append(QStringLiteral("|"));
        for (const quint16 slot : parsed.triangleSlots)
            parts.append(QString::number(slot));
        parts.append(QStringLiteral("|"));
        for (const RGB &colour : parsed.palette)
            parts.append(colour.hex());
        // The last number is the size of meshStarts, not the number of mesh elements: the rows
        // below expect 2 for a document with one mesh.
        parts.append(QStringLiteral("| %1 triangles, %2 meshes")
                         .arg(parsed.triangleCount)
                         .arg(parsed.meshStarts.size()));
        return parts.join(QLatin1Char(' '));
    } catch (const TolvanError &error) {
        // The base class is caught, so a failure of another kind appears as a differing text
        // instead of ending the test.
        return error.message();
    }
}

// A raw deflate stream of the bytes, as a ZIP entry holds it; `flush` Z_SYNC_FLUSH leaves it
// open, so more blocks can follow.
QByteArray deflated(const QByteArray &bytes, int flush = Z_FINISH)
{
    z_stream zlib {};
    // Negative window bits leave out the zlib header and trailer, because a ZIP entry holds the
    // bare stream.
    if (deflateInit2(&zlib, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound covers a stream that is finished in one call. The 16 spare bytes leave room for
    // the empty block that Z_SYNC_FLUSH adds.
    QByteArray out(qsizetype(deflateBound(&zlib, uLong(bytes.size())) + 16), '\0');
    // zlib takes a non-const pointer here but only reads the input.
    zlib.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    zlib.avail_in = uInt(bytes.size());
    zlib.next_out = reinterpret_cast<Bytef *>(out.data());
    zlib.avail_out = uInt(out.size());
    // One call is enough, as all the input is there and the output has room for the result.
    deflate(&zlib, flush);
    // Cuts off the unused end of the buffer; otherwise zero bytes would follow the stream in the
    // archive.
    out.resize(qsizetype(zlib.total_out));
    deflateEnd(&zlib);
    return out;
}

// A package whose model part is the compressed bytes, deflated, with the length and CRC-32 of
// `claimed` in its headers.
QByteArray deflatedPackage(const QByteArray &compressed, const QByteArray &claimed)
{
    // The archive is first built as if the compressed bytes were the content, which gives the
    // right offsets and compressed size. Only the fields that differ for a deflated entry are then
    // overwritten.
    QByteArray package = Zip::stored({{model, compressed}});
    // The local header takes 30 bytes before the name and the data, so the central directory
    // starts right after them.
    const qsizetype central = 30 + model.size() + compressed.size();
    // The central header has one more 2-byte field near its start, so the fields that follow it
    // stand 2 bytes further on than in the local header. Both copies are changed so that they
    // agree.
    for (const qsizetype header : {qsizetype(0), central + 2}) { // the same fields, 2 bytes on
        // Method 8 is deflate.
        qToLittleEndian<quint16>(8, package.data() + header + 8);
        // The checksum and the length describe the expanded content. Passing a `claimed` that
        // differs from what the stream expands to makes a package that contradicts itself.
        qToLittleEndian<quint32>(Zip::crc32(claimed), package.data() + header + 14);
        qToLittleEndian<quint32>(quint32(claimed.size()), package.data() + header + 22);
    }
    return package;
}

// A model part of a strip of triangles over `count` vertices, long enough for many pieces.
QByteArray stripXml(int count)
{
    QByteArray vertexText;
    QByteArray triangleText;
    for (int i = 0; i < count; ++i) {
        vertexText += "<vertex x=\"" + QByteArray::number(i * 0.37, 'f', 6) + "\" y=\""
            + QByteArray::number((i % 97) * 1.25, 'f', 6) + "\" z=\""
            + QByteArray::number(-i * 0.001, 'f', 6) + "\"/>\n";
        // A triangle needs two earlier vertices, so `count` vertices give count − 2 triangles,
        // each made of the last three.
        if (i >= 2) {
            triangleText += "<triangle v1=\"" + QByteArray::number(i - 2) + "\" v2=\""
                + QByteArray::number(i - 1) + "\" v3=\"" + QByteArray::number(i) + "\"/>\n";
        }
    }
    return modelXml("<object id=\"1\"><mesh><vertices>\n" + vertexText + "</vertices><triangles>\n"
        + triangleText + "</triangles></mesh></object>");
}

void checkBox(
    const StlMesh &mesh, const StlMesh::Point &low, const StlMesh::Point &high, double tolerance)
{
    for (int axis = 0; axis < 3; ++axis) {
        // A failed QVERIFY2 leaves only this helper. The test is marked as failed, but the caller
        // goes on with its next line. With a tolerance of 0 the bounds must be equal.
        QVERIFY2(std::fabs(mesh.min()[axis] - low[axis]) <= tolerance,
            qPrintable(QString::number(mesh.min()[axis])));
        QVERIFY2(std::fabs(mesh.max()[axis] - high[axis]) <= tolerance,
            qPrintable(QString::number(mesh.max()[axis])));
    }
}

} // namespace

class ThreeMFReadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Some expected messages group their digits, as in 4,000,000. Setting the locale first keeps
    // them the same on machines with other settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void refusesBadModels_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("message");
        const QString damaged = QStringLiteral("The 3MF model is damaged: ");
        const QString noCoordinates
            = damaged + QStringLiteral("a vertex has no usable coordinates.");
        // The mesh has one vertex and no triangles, so the message also shows that a bad
        // coordinate is reported ahead of the missing triangles.
        const auto withVertex = [](const QByteArray &x) {
            return modelXml("<object><mesh><vertices><vertex x=\"" + x
                + "\" y=\"0\" z=\"0\"/></vertices></mesh></object>");
        };
        QTest::newRow("no model element")
            << QByteArray("<other/>") << damaged + QStringLiteral("it holds no 3MF model.");
        QTest::newRow("vertices but no triangle")
            << meshXml({}) << QStringLiteral("The 3MF has no triangles.");
        // 1e40 lies above the float range. A number that is too small, such as 1e-50, is accepted
        // as 0 in a later test.
        QTest::newRow("x too large for a float") << withVertex("1e40") << noCoordinates;
        QTest::newRow("x empty") << withVertex("") << noCoordinates;
        QTest::newRow("x with a blank before") << withVertex(" 1") << noCoordinates;
        QTest::newRow("x not a number") << withVertex("nan") << noCoordinates;
        QTest::newRow("v1 negative") << meshXml("<triangle v1=\"-1\" v2=\"1\" v3=\"2\"/>")
                                     << damaged
                + QStringLiteral("a triangle uses vertex -1, "
                                 "which is not there.");
        // Three vertices have the indices 0 to 2, so 3 is the first one out of range.
        QTest::newRow("v3 the vertex count") << meshXml("<triangle v1=\"0\" v2=\"1\" v3=\"3\"/>")
                                             << damaged
                + QStringLiteral("a triangle uses vertex "
                                 "3, which is not there.");
        // The second mesh has a single vertex. Index 1 exists only if the vertices of the first
        // mesh are counted too, and indices must not reach back into another mesh.
        QTest::newRow("v3 a vertex of the mesh before")
            << modelXml("<object id=\"1\"><mesh>" + vertices
                   + "</mesh></object><object id=\"2\"><mesh><vertices><vertex x=\"5\" "
                     "y=\"5\" z=\"5\"/></vertices><triangles><triangle v1=\"0\" v2=\"0\" "
                     "v3=\"1\"/></triangles></mesh></object>")
            << damaged + QStringLiteral("a triangle uses vertex 1, which is not there.");
        // This is the largest signed 64-bit number. Adding the start of a mesh to it or
        // multiplying it by three overflows, so it has to be compared with the vertex count as it
        // stands.
        QTest::newRow("v1 whose offset overflows")
            << meshXml("<triangle v1=\"9223372036854775807\" v2=\"1\" v3=\"2\"/>")
            << damaged
                + QStringLiteral("a triangle uses vertex 9223372036854775807, which is not "
                                 "there.");
        // An index must be written as a whole number, and 2.0 is not read as 2.
        QTest::newRow("v2 not an integer") << meshXml("<triangle v1=\"0\" v2=\"2.0\" v3=\"1\"/>")
                                           << damaged
                + QStringLiteral("a triangle has no usable "
                                 "vertices.");
        // The triangle names no group, yet the message speaks of group 1: that is the group used
        // when pid is absent.
        QTest::newRow("p1 without any group")
            << meshXml("<triangle v1=\"0\" v2=\"1\" v3=\"2\" p1=\"0\"/>")
            << damaged + QStringLiteral("a triangle points at colour group 1, which is not there.");
        QTest::newRow("pid of no group")
            << meshXml("<triangle v1=\"0\" v2=\"1\" v3=\"2\" pid=\"3\" p1=\"0\"/>", twoGroups)
            << damaged + QStringLiteral("a triangle points at colour group 3, which is not there.");
        // 65535 is the largest value of a quint16, the type of the colour slots. It gets the
        // message for an unusable index and not the one for a colour past the palette.
        QTest::newRow("p1 65535") << meshXml("<triangle v1=\"0\" v2=\"1\" v3=\"2\" pid=\"1\" "
                                             "p1=\"65535\"/>",
            twoGroups)
                                  << damaged
                + QStringLiteral("a triangle's colour index is not a "
                                 "number.");
        // Group 2 starts at entry 3, so its index 2 means entry 5, while the palette ends at 4.
        // The message gives the entry in the palette and not the index within the group.
        QTest::newRow("p1 past the palette")
            << meshXml("<triangle v1=\"0\" v2=\"1\" v3=\"2\" pid=\"2\" p1=\"2\"/>", twoGroups)
            << QStringLiteral("A triangle points at colour 5, which the palette does not have. "
                              "The colour file and the mesh do not belong together.");
        // Id 1 again: its one colour is at 3, so index 2 of the newest group is 5, past the end;
        // the older group of three would have taken it.
        QTest::newRow("id met again means the newest group")
            << meshXml("<triangle v1=\"0\" v2=\"1\" v3=\"2\" pid=\"1\" p1=\"2\"/>",
                   "<m:colorgroup id=\"1\"><m:color color=\"#FF0000\"/><m:color color=\"#00FF00\"/>"
                   "<m:color color=\"#0000FF\"/></m:colorgroup><m:colorgroup id=\"1\"><m:color "
                   "color=\"#FFFFFF\"/></m:colorgroup>")
            << QStringLiteral("A triangle points at colour 5, which the palette does not have. "
                              "The colour file and the mesh do not belong together.");
        // The triangle uses none of the 65 colours: the limit applies to the colours that the file
        // defines.
        QByteArray manyColours = "<m:colorgroup id=\"1\">";
        for (int i = 0; i < 65; ++i)
            manyColours += "<m:color color=\"#102030\"/>";
        QTest::newRow("65 colours, none used")
            << meshXml("<triangle v1=\"0\" v2=\"1\" v3=\"2\"/>", manyColours + "</m:colorgroup>")
            << QStringLiteral("This model uses 65 colours. Tolvan reads up to 64.");
        QTest::newRow("document type") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE model "
                                                     "[<!ENTITY big \"xx\">]><model/>")
                                       << damaged
                + QStringLiteral("it has a document type "
                                 "declaration, which a 3MF "
                                 "model must not have.");
        // The first tag takes 7 bytes and the second 3, so the end tag that does not fit starts at
        // byte 10.
        QTest::newRow("crossed tags") << QByteArray("<model><a></model></a>")
                                      << damaged
                + QStringLiteral("the XML is not readable: the "
                                 "end tag “model” closes no open "
                                 "element at byte 10.");
        QTest::newRow("unquoted attribute") << QByteArray("<model unit=mm/>")
                                            << damaged
                + QStringLiteral("the XML is not readable: "
                                 "an attribute of “model” "
                                 "is not quoted at byte 0.");
        QTest::newRow("comment not closed") << QByteArray("<model><!-- x")
                                            << damaged
                + QStringLiteral("the XML is not readable: "
                                 "a comment is not closed "
                                 "at byte 7.");
        // 347 bytes come before the triangle and its tag is 37 long, so 384 is the position just
        // behind the tag. A change to modelXml, meshXml or `vertices` moves this number.
        QTest::newRow("unknown entity") << meshXml("<triangle v1=\"&zero;\" v2=\"1\" v3=\"2\"/>")
                                        << damaged
                + QStringLiteral("the XML is not readable: an attribute uses an unknown "
                                 "entity at byte 384.");
    }

    void refusesBadModels()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, message);
        // The comparison covers the whole message, so a row also fails when the model is refused
        // for another reason.
        QCOMPARE(failureOf([&] { parseModel(xml); }), message);
    }

    void readsVerticesAsWritten()
    {
        // The reference &#49; is the digit 1, so the triangle takes vertices 2, 0 and 1 in that
        // order. The 1e-50 becomes 0.
        const BuiltMesh built = parseModel(modelXml(
            "<object><mesh><triangles><triangle v1=\"2\" v2=\"0\" v3=\"&#49;\"/></triangles>"
            "<vertices><vertex x=\"1.5e2\" y=\"+2\" z=\"-0.25\"/><vertex x=\"1\" y=\"0\" "
            "z=\"0\"/><vertex x=\"0\" y=\"1\" z=\"1e-50\"/></vertices></mesh></object>"));
        // A triangle may come before the vertices of its mesh.
        QCOMPARE(built.mesh.positions(), (std::vector<float> {0, 1, 0, 150, 2, -0.25, 1, 0, 0}));
        QVERIFY(!built.colours);
    }

    // Writers spell vertices and triangles in many ways; each way reads as the same mesh.
    void readsEverySpellingOfAnElement_data()
    {
        // Each row adds its vertex to the three standard ones as index 3. Its triangle then uses
        // 3, 1 and 0, so the expected positions are the same for the whole table.
        QTest::addColumn<QByteArray>("vertex");
        QTest::addColumn<QByteArray>("triangle");
        QTest::newRow("plain") << QByteArray("<vertex x=\"4\" y=\"5.5\" z=\"-6\"/>")
                               << QByteArray("<triangle v1=\"3\" v2=\"1\" v3=\"0\"/>");
        QTest::newRow("space before the end")
            << QByteArray("<vertex x=\"4\" y=\"5.5\" z=\"-6\" />")
            << QByteArray("<triangle v1=\"3\" v2=\"1\" v3=\"0\"\t\n/>");
        QTest::newRow("other order and quotes")
            << QByteArray("<vertex z='-6' x=\"4\"  y=\"5.5\"/>")
            << QByteArray("<triangle v3='0' v1=\"3\" v2=\"1\"/>");
        // The prefix does not matter here, and an element with a separate end tag counts the same
        // as one that closes itself.
        QTest::newRow("prefixed and closed apart")
            << QByteArray("<m:vertex x=\"4\" y=\"5.5\" z=\"-6\"></m:vertex>")
            << QByteArray("<m:triangle v1=\"3\" v2=\"1\" v3=\"0\"></m:triangle>");
        // &#52; is the digit 4. Leading zeros and a plus sign are fine in an index, and an empty
        // p1 is taken as no colour at all.
        QTest::newRow("leading zeros and entities")
            << QByteArray("<vertex x=\"&#52;\" y=\"5.5\" z=\"-6\"/>")
            << QByteArray("<triangle v1=\"00000000003\" v2=\"+1\" v3=\"0\" p1=\"\"/>");
    }

    void readsEverySpellingOfAnElement()
    {
        QFETCH(QByteArray, vertex);
        QFETCH(QByteArray, triangle);
        // The closing tag is taken off so that the fourth vertex can go inside the same element.
        const QByteArray vertexText
            = vertices.chopped(QByteArray("</vertices>").size()) + vertex + "</vertices>";
        const BuiltMesh built = parseModel(modelXml("<object id=\"9\"><mesh>" + vertexText
            + "<triangles>" + triangle + "</triangles></mesh></object>"));
        QCOMPARE(built.mesh.positions(), (std::vector<float> {4, 5.5, -6, 1, 0, 0, 0, 0, 0}));
        QVERIFY(!built.colours);
    }

    void readsColourGroups()
    {
        // The four triangles give slot 3 + 1 = 4, no slot, slot 2 of group 1 because pid is
        // absent, and slot 3 + 0 = 3.
        const BuiltMesh built
            = parseModel(meshXml("<triangle v1=\"0\" v2=\"1\" v3=\"2\" pid=\"2\" p1=\"1\"/>"
                                 "<triangle v1=\"0\" v2=\"1\" v3=\"2\"/>"
                                 "<triangle v1=\"0\" v2=\"1\" v3=\"2\" p1=\"2\"/>"
                                 "<triangle v1=\"0\" v2=\"1\" v3=\"2\" pid=\"2\" p1=\"0\"/>",
                "<color color=\"#ABCDEF\"/>" + twoGroups));
        QVERIFY(built.colours);
        const MeshColours &colours = *built.colours;
        QCOMPARE(colours.triangleCount(), 4);
        // The colour outside a group adds nothing; a refused text is white; alpha is ignored.
        QCOMPARE(colours.palette(),
            (QList<RGB> {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(17, 17, 17),
                RGB(255, 255, 255)}));
        QCOMPARE(colours.script(), (std::vector<quint16> {4, MeshColours::none, 2, 3}));
        QVERIFY(!colours.hasPaint());
    }

    void withoutP1ThereAreNoColours()
    {
        // The file defines five colours, but no triangle has a p1, so the result carries no
        // colours instead of a list of empty slots.
        const BuiltMesh built
            = parseModel(meshXml("<triangle v1=\"0\" v2=\"1\" v3=\"2\"/>", twoGroups));
        QVERIFY(!built.colours);
        QCOMPARE(built.mesh.triangleCount(), 1);
    }

    // Each row cuts its document in two at the byte after `mark`, which must stand in it once,
    // so an element comes in two pieces; the reader must read what it reads in one piece, also
    // when every byte is a piece of its own.
    void readsAcrossPieces_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<QString>("expected");
        // The id is a letter that UTF-8 stores as the two bytes C3 A9, so a cut can fall inside it
        // in the group as well as in the triangle.
        const QByteArray coloured = meshXml("<triangle v1=\"0\" v2=\"1\" v3=\"2\" pid=\"é\" "
                                            "p1=\"1\"/>",
            "<m:colorgroup id=\"é\"><m:color color=\"#102030\"/><m:color "
            "color=\"#405060\"/></m:colorgroup>");
        // The outcome of one uncoloured triangle: vertices, positions, no slots, no palette, then
        // the counts.
        const QString plain
            = QStringLiteral("0 0 0 1 0 0 0 1 0 | 0 0 0 1 0 0 0 1 0 | | | 1 triangles, 2 meshes");
        const QByteArray triangle = "<triangle v1=\"0\" v2=\"1\" v3=\"2\"/>";
        QTest::newRow("start tag, in its name")
            << meshXml(triangle) << QByteArray("<triangles><tri") << plain;
        QTest::newRow("start tag, before its end")
            << meshXml(triangle) << QByteArray("v3=\"2\"/") << plain;
        QTest::newRow("attribute, in its name")
            << meshXml(triangle) << QByteArray("x=\"1\" y") << plain;
        QTest::newRow("attribute, before its value")
            << meshXml(triangle) << QByteArray("x=\"1\" y=") << plain;
        // The cut falls between the two quotes of an empty value. A reader that took the end of
        // the piece for the end of the value would go wrong here.
        QTest::newRow("attribute, in its value")
            << meshXml("<triangle v1=\"0\" v2=\"1\" v3=\"2\" p1=\"\"/>") << QByteArray("p1=\"")
            << plain;
        // The triangle lists the vertices backwards, so the positions differ from the vertex list
        // and a mix-up of the two would show.
        QTest::newRow("number, in its digits")
            << modelXml("<object><mesh><vertices><vertex x=\"12.75\" y=\"-0.5e1\" z=\"3\"/>"
                        "<vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"1\" y=\"1\" z=\"1\"/>"
                        "</vertices><triangles><triangle v1=\"2\" v2=\"1\" v3=\"0\"/>"
                        "</triangles></mesh></object>")
            << QByteArray("x=\"12.")
            << QStringLiteral("12.75 -5 3 0 0 0 1 1 1 | 1 1 1 0 0 0 12.75 -5 3 | | | 1 triangles, "
                              "2 meshes");
        // After the cut the reader has seen only 00, which is already a valid index; it must wait
        // for the rest to get 2.
        QTest::newRow("index, in its digits")
            << meshXml("<triangle v1=\"0\" v2=\"1\" v3=\"0002\"/>") << QByteArray("v3=\"00")
            << plain;
        QTest::newRow("entity reference")
            << meshXml("<triangle v1=\"0\" v2=\"1\" v3=\"&#50;\"/>") << QByteArray("&#5") << plain;
        QTest::newRow("end tag") << meshXml(triangle) << QByteArray("</vert") << plain;
        // The mark is cut after two of its three bytes, before it can be recognised.
        QTest::newRow("byte order mark") << "\xEF\xBB" + QByteArray("\xBF") + meshXml(triangle)
                                         << QByteArray("\xEF\xBB") << plain;
        QTest::newRow("processing instruction")
            << meshXml(triangle) << QByteArray("encoding=\"UTF-8\"?") << plain;
        // The piece ends right after a double hyphen, when it is still open whether the comment
        // ends there. It does not, since no ">" follows.
        QTest::newRow("comment") << meshXml("<!-- a -- note -->" + triangle)
                                 << QByteArray("<!-- a --") << plain;
        // The triangle inside the section is mere text. If it were read as an element, it would
        // fail for its missing vertices.
        QTest::newRow("CDATA section")
            << meshXml("<![CDATA[ <triangle/> ]]>" + triangle) << QByteArray("<![CD") << plain;
        const QString colours
            = QStringLiteral("0 0 0 1 0 0 0 1 0 | 0 0 0 1 0 0 0 1 0 | 1 | #102030 #405060 | 1 "
                             "triangles, 2 meshes");
        QTest::newRow("multi-byte character, in a group's id")
            << coloured << QByteArray("colorgroup id=\"\xC3") << colours;
        QTest::newRow("multi-byte character, in a triangle's reference")
            << coloured << QByteArray("pid=\"\xC3") << colours;
        const QString damaged = QStringLiteral("The 3MF model is damaged: the XML is not "
                                               "readable: ");
        // The first tag takes 7 bytes and the second 4, because ü has two, so the end tag starts
        // at byte 11: offsets count bytes and not characters.
        QTest::newRow("multi-byte character, in a failure's name")
            << QByteArray("<model><\xC3\xBC></\xC3\xBC \xC3\xBC></model>") << QByteArray("</\xC3")
            << damaged + QStringLiteral("the end tag of “ü” is malformed at byte 11.");
        // The offset is that of the unfinished tag, which starts right where the complete document
        // ended.
        const QByteArray empty = modelXml({});
        QTest::newRow("the end, inside an element") << empty + "<a" << QByteArray("</model>")
                                                    << damaged
                + QStringLiteral("the document ends inside “a” at byte %1.").arg(empty.size());
        // Here no tag is cut; only the last one is absent, so the offset is the length of the
        // text.
        const QByteArray open = empty.chopped(QByteArray("</model>").size());
        QTest::newRow("the end, before an element closes") << open << QByteArray("<build")
                                                           << damaged
                + QStringLiteral("the document ends before “model” is closed at byte %1.")
                      .arg(open.size());
        QTest::newRow("the end, inside a comment")
            << QByteArray("<model><!-- x -") << QByteArray("<!-")
            << damaged + QStringLiteral("a comment is not closed at byte 7.");
        QTest::newRow("the end, after a stray slash")
            << QByteArray("<model/") << QByteArray("<model")
            << damaged + QStringLiteral("a stray “/” stands in “model” at byte 0.");
    }

    void readsAcrossPieces()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QByteArray, mark);
        QFETCH(QString, expected);
        const qsizetype at = xml.indexOf(mark);
        // A mark that stood twice could cut at another place than the row's name says, and the
        // test would pass without covering it.
        QVERIFY2(at >= 0 && xml.indexOf(mark, at + 1) < 0, "the mark must stand once");
        // The same expectation holds for no cut, for one cut behind the mark, and for a cut after
        // each byte.
        QCOMPARE(outcome([&] { return parseInPieces(xml); }), expected);
        QCOMPARE(outcome([&] { return parseInPieces(xml, {at + mark.size()}); }), expected);
        QCOMPARE(outcome([&] { return parseInPieces(xml, everyByte(xml)); }), expected);
    }

    // A comment and an attribute value longer than the reader's pieces, cut where they start:
    // the reader takes in more until the whole element is there.
    void readsElementsLongerThanAPiece()
    {
        // Both the comment and the attribute value hold these 700,000 bytes.
        const QByteArray note(700'000, 'n');
        const QByteArray xml = meshXml("<!-- " + note
            + " --><triangle v1=\"0\" v2=\"1\" v3=\"2\" "
              "name=\""
            + note + "\"/>");
        const QString expected
            = QStringLiteral("0 0 0 1 0 0 0 1 0 | 0 0 0 1 0 0 0 1 0 | | | 1 triangles, 2 meshes");
        QCOMPARE(outcome([&] { return parseInPieces(xml); }), expected);
        const qsizetype comment = xml.indexOf("<!--");
        const qsizetype value = xml.indexOf("name=\"");
        // The cuts fall inside the opening of the comment, after its first two characters, and
        // inside the attribute's name.
        QCOMPARE(outcome([&] { return parseInPieces(xml, {comment + 2, value + 3}); }), expected);
        // Only a few closing tags follow the value, so taking 40,000 bytes off the end leaves the
        // text inside it. The failure is reported at the start of the triangle's tag, which is why
        // the length of what comes before the name is subtracted.
        QCOMPARE(outcome([&] { return parseInPieces(xml.chopped(40'000)); }),
            QStringLiteral("The 3MF model is damaged: the XML is not readable: an attribute of "
                           "“triangle” is not closed at byte %1.")
                .arg(value - QByteArray("<triangle v1=\"0\" v2=\"1\" v3=\"2\" ").size()));
    }

    // Deflated model parts of many pieces read as their stored form does; a damaged stream is
    // named as the archive's damage, also when what it gave before would fail as XML.
    void readsDeflatedParts_data()
    {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<QString>("message");
        const QByteArray xml = stripXml(60'000);
        const QByteArray half = xml.left(xml.size() / 2);
        const QString damaged = QStringLiteral("The 3MF model is damaged: ");
        // An empty message means that the package must be read successfully.
        QTest::newRow("whole") << deflatedPackage(deflated(xml), xml) << QString();
        // A final block of the reserved type 3: three set bits, after the blocks of the half.
        QTest::newRow("a block of a type that does not exist")
            << deflatedPackage(deflated(half, Z_SYNC_FLUSH) + "\x07", xml)
            << damaged + QStringLiteral("3D/3dmodel.model did not expand.");
        // This stream is complete and ends properly, but it expands to half the length that the
        // headers state.
        QTest::newRow("a stream that ends early") << deflatedPackage(
            deflated(half), xml) << damaged + QStringLiteral("3D/3dmodel.model did not expand.");
        const QByteArray whole = deflated(xml);
        // Here the headers are right and the stream itself stops before its final block.
        QTest::newRow("a stream cut off") << deflatedPackage(whole.left(whole.size() / 2),
            xml) << damaged + QStringLiteral("3D/3dmodel.model did not expand.");
        // The extra blanks after the document would do no harm as XML, so only the check against
        // the headers can refuse them.
        QTest::newRow("a stream of more than its length")
            << deflatedPackage(deflated(xml + QByteArray(5000, ' ')), xml)
            << damaged + QStringLiteral("3D/3dmodel.model does not match its checksum.");
        // A "<" opening a value a third of the way in: the scanner stops there.
        QByteArray broken = xml;
        // The search starts a third of the way in, and adding 3 skips the y, the equals sign and
        // the quote to reach the first byte of the value.
        const qsizetype value = xml.indexOf("y=\"", xml.size() / 3) + 3;
        broken[value] = '<';
        // The headers describe the undamaged text, so the checksum does not fit. That must be
        // reported, although the scanner meets the bad XML long before the whole part has been
        // expanded.
        QTest::newRow("bytes that are not the entry's, broken as XML")
            << deflatedPackage(deflated(broken), xml)
            << damaged + QStringLiteral("3D/3dmodel.model does not match its checksum.");
        // The archive is built from the damaged text itself, so its checksum fits and the XML
        // failure comes through. Its offset is the start of the vertex tag that holds the changed
        // byte.
        QTest::newRow("the same bytes, stored") << Zip::stored({{model, broken}})
                                                << damaged
                + QStringLiteral("the XML is not readable: an attribute of “vertex” is not "
                                 "closed at byte %1.")
                      .arg(xml.lastIndexOf("<vertex", value));
    }

    void readsDeflatedParts()
    {
        QFETCH(QByteArray, package);
        QFETCH(QString, message);
        if (!message.isEmpty()) {
            QCOMPARE(failureOf([&] { ThreeMFRead::parse(package); }), message);
            return;
        }
        const BuiltMesh built = ThreeMFRead::parse(package);
        // The same text read from a stored entry is the reference, so this comparison covers the
        // expansion and not the reading of numbers.
        const BuiltMesh stored = parseModel(stripXml(60'000));
        // 60,000 vertices give 59,998 triangles.
        QCOMPARE(built.mesh.triangleCount(), 59'998);
        QVERIFY(built.mesh == stored.mesh);
    }

    void stopsAtTheTriangleLimit()
    {
        // The limit is the XML reader's, so it is checked on the model part alone.
        QByteArray xml = "<model><object><mesh><vertices><vertex x=\"0\" y=\"0\" z=\"0\"/>"
                         "</vertices><triangles>";
        // All three corners are the one vertex: a triangle without area counts towards the limit
        // like another.
        const QByteArray triangle = "<triangle v1=\"0\" v2=\"0\" v3=\"0\"/>";
        // One triangle takes 32 bytes, so about 128 MB are set aside at once instead of growing
        // the text again and again.
        xml.reserve(xml.size() + triangle.size() * 4'000'001 + 64);
        for (int i = 0; i < 4'000'000; ++i)
            xml += triangle;
        const QByteArray close = "</triangles></mesh></object></model>";
        // Exactly four million are accepted, and one more is refused.
        QCOMPARE(parseInPieces(xml + close).triangleCount, 4'000'000);
        QCOMPARE(failureOf([&] { parseInPieces(xml + triangle + close); }),
            QStringLiteral("The 3MF model is damaged: it has more than 4,000,000 "
                           "triangles."));
    }

    void refusesDamagedPackages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("bad index") << "bad-vertex-index.3mf"
                                   << QStringLiteral("The 3MF model is damaged: a triangle uses "
                                                     "vertex 4, which is not there.");
        QTest::newRow("empty mesh")
            << "empty-mesh.3mf" << QStringLiteral("The 3MF has no triangles.");
        QTest::newRow("document type")
            << "doctype.3mf"
            << QStringLiteral("The 3MF model is damaged: it has a document type declaration, "
                              "which a 3MF model must not have.");
        QTest::newRow("unclosed") << "unclosed-element.3mf"
                                  << QStringLiteral("The 3MF model is damaged: the XML is not "
                                                    "readable: the document ends before “model” "
                                                    "is closed at byte 611.");
        QTest::newRow("no model part")
            << "no-model-part.3mf" << QStringLiteral("The 3MF has no 3D/3dmodel.model.");
        // The archive's own message reaches the caller without a second prefix in front of it.
        QTest::newRow("zip damage passes through")
            << "wrong-crc.3mf"
            << QStringLiteral("The 3MF model is damaged: 3D/3dmodel.model does not match its "
                              "checksum.");
    }

    void refusesDamagedPackages()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        // The converted name lives until the end of this statement, which is long enough for
        // fixture() to build the path from it.
        const QString path = fixture(qPrintable(name));
        QCOMPARE(failureOf([&] { ThreeMFRead::read(path); }), message);
    }

    void countsIndicesWithinEachMesh()
    {
        const BuiltMesh built = ThreeMFRead::read(fixture("two-objects.3mf"));
        QCOMPARE(built.mesh.triangleCount(), 8);
        checkBox(built.mesh, {0, 0, 0}, {30, 40, 15}, 0);
        // The second object's triangles are drawn from its own vertices only.
        const std::vector<float> &p = built.mesh.positions();
        // Four triangles of nine floats make 36, so skipping them leaves the triangles of the
        // second object. If its indices were counted from the first object's vertices, this box
        // would come out elsewhere.
        const StlMesh second(std::vector<float>(p.begin() + 36, p.end()));
        checkBox(second, {20, 30, 5}, {30, 40, 15}, 0);
    }

    void readsFilesWithinTheCapOnly()
    {
        const BuiltMesh tetrahedron = ThreeMFRead::read(fixture("tetrahedron-zip64-deflate.3mf"));
        QCOMPARE(tetrahedron.mesh.triangleCount(), 4);
        checkBox(tetrahedron.mesh, {0, 0, 0}, {10, 10, 10}, 0);

        QTemporaryDir folder;
        const QString missing = folder.filePath(QStringLiteral("missing.3mf"));
        // Only the start of the message is compared, so the text that follows the path may vary.
        QVERIFY(failureOf([&] {
            ThreeMFRead::read(missing);
        }).startsWith(QStringLiteral("Cannot read “") + missing + QStringLiteral("”.")));
        // A sparse file past the cap is refused before any of it is read.
        const QString huge = folder.filePath(QStringLiteral("huge.3mf"));
        QFile file(huge);
        // The file is one byte over the limit of 1 GiB. resize() sets the length without writing
        // the content.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(ThreeMFRead::maxFile + 1));
        file.close();
        QCOMPARE(failureOf([&] { ThreeMFRead::read(huge); }),
            QStringLiteral("Cannot read “%1”. It is 1,073,741,825 bytes and Tolvan reads "
                           "3MF files up to 1,073,741,824 bytes.")
                .arg(huge));
        // An empty file is there but holds no archive.
        const QString empty = folder.filePath(QStringLiteral("empty.3mf"));
        QVERIFY(TestFiles::write(empty, QByteArray()));
        QVERIFY(failureOf([&] {
            ThreeMFRead::read(empty);
        }).contains(QStringLiteral("shorter than an archive header")));
        // A pipe without a writer would hold a blocking reader here until the test times out.
        const QString pipe = folder.filePath(QStringLiteral("pipe.3mf"));
        // Opening a pipe for reading normally waits for a writer, so the kind of file has to be
        // found out without waiting.
        QVERIFY(TestFiles::makeFifo(pipe));
        QCOMPARE(failureOf([&] { ThreeMFRead::read(pipe); }),
            QStringLiteral("Cannot read “%1”. It is not a regular file.").arg(pipe));
    }

    void readsOpenScadsPackages()
    {
        QTemporaryDir folder;
        // The sphere reaches from (−8, −1, −4) to (2, 9, 6) and the cube from (10, 0, 0) to (12,
        // 3, 4), which gives the box checked at the end.
        const QString script = QStringLiteral("translate([-3, 4, 1]) sphere(r = 5, $fn = 48); "
                                              "translate([10, 0, 0]) cube([2, 3, 4]);");
        const QString threeMF = folder.filePath(QStringLiteral("part.3mf"));
        const QString stl = folder.filePath(QStringLiteral("part.stl"));
        QString error = PeerPrograms::openscad(script, threeMF);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        error = PeerPrograms::openscad(script, stl, QStringLiteral("binstl"));
        QVERIFY2(error.isEmpty(), qPrintable(error));

        const QByteArray bytes = PeerPrograms::readAll(threeMF);
        // These four bytes mark a ZIP64 end record. If OpenSCAD stopped writing one, the test
        // would no longer cover that form, so it fails instead.
        QVERIFY2(bytes.contains(QByteArray("PK\x06\x06", 4)), "expected a ZIP64 end record");
        const BuiltMesh built = ThreeMFRead::parse(bytes);
        const StlMesh reference = StlMesh::fromData(PeerPrograms::readAll(stl));
        QCOMPARE(built.mesh.triangleCount(), reference.triangleCount());
        // Guards against an export that lost the sphere, since two files holding only the cube
        // would agree as well.
        QVERIFY(built.mesh.triangleCount() > 1000);
        // OpenSCAD orders the triangles of its two formats differently; the 3MF has six decimals.
        QVERIFY(MeshCompare::sameTriangles(built.mesh, reference, 1e-5f));
        checkBox(built.mesh, reference.min(), reference.max(), 1e-5);
        // OpenSCAD's sphere has flat faces, and its outermost corners lie 3.75 degrees off the
        // axes with 48 sides. 5 × cos 3.75° is 4.989, so the box falls short by about 0.011,
        // within the tolerance.
        checkBox(built.mesh, {-8, -1, -4}, {12, 9, 6}, 0.02);
    }

    void readsPrusaSlicersPackage()
    {
        QTemporaryDir folder;
        const QString stl = folder.filePath(QStringLiteral("box.stl"));
        const QString threeMF = folder.filePath(QStringLiteral("box.3mf"));
        QString error
            = PeerPrograms::openscad(QStringLiteral("translate([1, 2, 0]) cube([30, 20, 10]);"),
                stl, QStringLiteral("binstl"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        error = PeerPrograms::run(QStringLiteral("prusa-slicer"),
            {QStringLiteral("--export-3mf"), QStringLiteral("-o"), threeMF, stl});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const BuiltMesh built = ThreeMFRead::read(threeMF);
        // A box has six faces of two triangles each.
        QCOMPARE(built.mesh.triangleCount(), 12);
        // The part keeps the coordinates of the STL; placement would be the build item's.
        checkBox(built.mesh, {1, 2, 0}, {31, 22, 10}, 1e-4);
    }

    void readsLib3mfsPackage()
    {
        QTemporaryDir folder;
        const QString threeMF = folder.filePath(QStringLiteral("peer.3mf"));
        // The program gets the path as its only argument and writes the package there.
        const QString error = PeerPrograms::run(QStringLiteral(TOLVAN_LIB3MF_PEER), {threeMF});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const BuiltMesh built = ThreeMFRead::read(threeMF);
        QCOMPARE(built.mesh.triangleCount(), 12);
        // The corners are small whole numbers, which a float holds exactly, so no tolerance is
        // needed.
        checkBox(built.mesh, {-5, 0, 2}, {15, 8, 12}, 0);
    }
};

TOLVAN_TEST_MAIN(ThreeMFReadTest)
#include "tst_threemfread.moc"
