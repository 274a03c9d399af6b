/*
 * Checks reading STL data in both its forms, the messages for broken input, and the binary form
 * that a mesh writes. The builders at the top make small files in memory, which StlMesh::fromData
 * turns into a mesh or refuses with a MeshError. Data whose length is exactly 84 + 50 × count is
 * taken as binary, and other data must read as text that begins with "solid". Round trips then
 * compare the written bytes and the mesh read back from them, and OpenSCAD supplies files from
 * another writer.
 */
#include "TolvanTest.h"

#include "PeerPrograms.h"
#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/StlMesh.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A binary STL of the given triangles (nine floats each) with the given header start.
QByteArray binaryStl(const std::vector<float> &positions, const QByteArray &header = {})
{
    // A binary STL has 80 header bytes, a 4-byte count and 50 bytes per triangle: 12 for the
    // normal, 36 for the corners and 2 for attributes. The normal and the attributes stay zero
    // here.
    const quint32 count = quint32(positions.size() / 9);
    QByteArray bytes(84 + 50 * qsizetype(count), '\0');
    // A header longer than 80 bytes is cut, so it cannot run into the count.
    std::memcpy(bytes.data(), header.constData(), size_t(std::min<qsizetype>(header.size(), 80)));
    qToLittleEndian(count, bytes.data() + 80);
    for (quint32 i = 0; i < count; ++i)
        std::memcpy(bytes.data() + 84 + 50 * i + 12, positions.data() + 9 * i, 36);
    return bytes;
}

QByteArray asciiStl(const QByteArray &indent, int vertexLines = 3)
{
    // The first three corners are those of oneTriangle, so the default text and that list describe
    // the same mesh. The fourth is reached only when a row asks for more vertex lines.
    const char *corners[] = {"0 0 0", "1 0 0", "0 1 0", "0 0 1"};
    QByteArray text
        = "solid part\n" + indent + "facet normal 0 0 1\n" + indent + indent + "outer loop\n";
    for (int i = 0; i < vertexLines; ++i)
        text += indent + indent + indent + "vertex " + corners[i % 4] + "\n";
    text += indent + indent + "endloop\n" + indent + "endfacet\nendsolid part\n";
    return text;
}

// Its 1.0f holds the byte 0x80 on its own, which is not valid UTF-8, so a binary file of this
// triangle cannot pass as text.
const std::vector<float> oneTriangle {0, 0, 0, 1, 0, 0, 0, 1, 0};

} // namespace

class StlMeshTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusesBadFiles_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("message");
        const QString none = QStringLiteral("The STL has no triangles.");
        const QString notStl = QStringLiteral("Not an STL file.");
        const QByteArray oneBinary = binaryStl(oneTriangle);
        // 84 + 50 × 0 is 84, so the length fits a binary file and the complaint is about its
        // missing triangles.
        QTest::newRow("84 bytes, count 0: binary") << binaryStl({}) << none;
        // One byte less leaves no room for the count, so the data is tried as text, and zero bytes
        // do not begin with "solid".
        QTest::newRow("83 bytes: ascii") << QByteArray(83, '\0') << notStl;
        QTest::newRow("binary plus one byte: ascii, not utf-8")
            << oneBinary + QByteArray(1, '\xff') << notStl;
        // Zero corners keep every byte valid UTF-8, so the text is read and holds no vertex.
        QTest::newRow("binary plus one byte, solid header: ascii without vertices")
            << binaryStl(std::vector<float>(9, 0.0f), "solid x") + QByteArray(1, ' ') << none;
        QTest::newRow("no solid") << QByteArray("facet\nvertex 0 0 0\n") << notStl;
        QTest::newRow("solid in another case") << QByteArray("SOLID x\n") << notStl;
        // Blanks before "vertex" are skipped but tabs are not, so no corner is found.
        QTest::newRow("tab indent hides the vertex lines") << asciiStl("\t") << none;
        QTest::newRow("four vertex lines") << asciiStl("  ", 4)
                                           << QStringLiteral("Broken STL: vertex count is not a "
                                                             "multiple of 3.");
        const QByteArray whole = asciiStl("  ");
        QTest::newRow("cut off after the last vertex")
            << whole.left(whole.indexOf("    endloop"))
            << QStringLiteral("Broken STL: the facet that starts on line 2 has no endfacet.");
        // The cut leaves the first blank of the endfacet line, so the text ends after a complete
        // loop but inside the facet.
        QTest::newRow("cut off after endloop")
            << whole.left(whole.indexOf(" endfacet"))
            << QStringLiteral("Broken STL: the facet that starts on line 2 has no endfacet.");
        QByteArray crlfTwoFacets = whole.left(whole.indexOf("endsolid"))
            + whole.mid(
                whole.indexOf("  facet"), whole.indexOf("    endloop") - whole.indexOf("  facet"))
            + "endsolid part\n";
        crlfTwoFacets.replace("\n", "\r\n");
        QTest::newRow("endsolid inside a facet, CR LF counted once")
            << crlfTwoFacets
            << QStringLiteral("Broken STL: the facet that starts on line 9 has no endfacet.");
        QByteArray nextFacet = whole;
        nextFacet.replace("    endloop\n  endfacet\n", "");
        nextFacet.replace("endsolid part\n", whole.mid(whole.indexOf("  facet")));
        QTest::newRow("a facet begins inside one")
            << nextFacet
            << QStringLiteral("Broken STL: the facet that starts on line 2 has no endfacet.");
        // The message quotes the line with its own leading blanks: one space separates it from the
        // colon and two belong to the text.
        QTest::newRow("a word of letters") << QByteArray("solid\n  vertex 0 abc 0\n")
                                           << QStringLiteral("Bad vertex:   vertex 0 abc 0.");
        QTest::newRow("nan in ascii") << QByteArray("solid\n vertex nan 0 0\n")
                                      << QStringLiteral("Bad vertex:  vertex nan 0 0.");
        QTest::newRow("infinity in ascii") << QByteArray("solid\nvertex 0 -inf 0\n")
                                           << QStringLiteral("Bad vertex: vertex 0 -inf 0.");
        // 1e39 is a valid number but lies above the largest float, about 3.4e38.
        QTest::newRow("overflow in ascii") << QByteArray("solid\nvertex 0 0 1e39\n")
                                           << QStringLiteral("Bad vertex: vertex 0 0 1e39.");
        // The whole word must be a number; a readable beginning such as 1.5 is not enough.
        QTest::newRow("partly a number") << QByteArray("solid\nvertex 0 0 1.5mm\n")
                                         << QStringLiteral("Bad vertex: vertex 0 0 1.5mm.");
        std::vector<float> withNan = oneTriangle;
        withNan.insert(withNan.end(), oneTriangle.begin(), oneTriangle.end());
        // Floats 9 to 17 belong to the second triangle, so index 13 is the y of its second corner.
        // Messages count triangles from 1.
        withNan[13] = std::numeric_limits<float>::quiet_NaN();
        QTest::newRow("nan in binary")
            << binaryStl(withNan)
            << QStringLiteral("Broken STL: triangle 2 has a coordinate that is not a finite "
                              "number.");
        // The binary reader bounds the corners a block at a time: the last corner of a file of
        // a few blocks is checked as well as the first.
        std::vector<float> lastNan;
        for (int i = 0; i < 1001; ++i)
            lastNan.insert(lastNan.end(), oneTriangle.begin(), oneTriangle.end());
        lastNan.back() = std::numeric_limits<float>::quiet_NaN();
        QTest::newRow("nan in the last corner of a long binary")
            << binaryStl(lastNan)
            << QStringLiteral("Broken STL: triangle 1001 has a coordinate that is not a finite "
                              "number.");
        std::vector<float> withInfinity = oneTriangle;
        // Index 0 is the very first coordinate, the opposite end from the case above.
        withInfinity[0] = -std::numeric_limits<float>::infinity();
        QTest::newRow("infinity in binary")
            << binaryStl(withInfinity)
            << QStringLiteral("Broken STL: triangle 1 has a coordinate that is not a finite "
                              "number.");
    }

    void refusesBadFiles()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, message);
        try {
            const StlMesh mesh = StlMesh::fromData(data);
            // QFAIL is reached only if the data was read after all, and the count tells what was
            // made of it.
            QFAIL(qPrintable(QStringLiteral("read %1 triangles").arg(mesh.triangleCount())));
        } catch (const MeshError &error) {
            QCOMPARE(error.message(), message);
        }
    }

    void refusesBadPositionLists()
    {
        // A list of positions must hold at least one triangle and a multiple of nine floats; ten
        // floats are one too many.
        QVERIFY_THROWS_EXCEPTION(MeshError, StlMesh(std::vector<float> {}));
        QVERIFY_THROWS_EXCEPTION(MeshError, StlMesh(std::vector<float>(10, 1.0f)));
    }

    void readsAsciiWithBoundsAndSkipsShortVertexLines()
    {
        QByteArray text = asciiStl("  ");
        // The inserted line has two numbers instead of three. It is passed over without an error
        // and does not count as a corner, so the three full lines still form one triangle.
        text.insert(text.indexOf("vertex"), "  vertex 5 5\r\n");
        // This also doubles the CR of the inserted line, which then ends in CR CR LF.
        text.replace("\n", "\r\n");
        const StlMesh mesh = StlMesh::fromData(text);
        QCOMPARE(mesh.triangleCount(), 1);
        QCOMPARE(mesh.positions(), oneTriangle);
        QCOMPARE(mesh.min(), (StlMesh::Point {0, 0, 0}));
        QCOMPARE(mesh.max(), (StlMesh::Point {1, 1, 0}));
        QCOMPARE(mesh.size(), (StlMesh::Point {1, 1, 0}));
    }

    void readsAsciiThatOnlyLacksItsEnd_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("triangles");
        const QByteArray whole = asciiStl("  ");
        QTest::newRow("whole") << whole << 1;
        QTest::newRow("no endsolid") << whole.left(whole.indexOf("endsolid")) << 1;
        // Taking one character less also drops the line break after endfacet, so the text ends
        // right at that word.
        QByteArray crlf = whole.left(whole.indexOf("endsolid") - 1);
        crlf.replace("\n", "\r\n");
        QTest::newRow("no endsolid nor last line break, CR LF") << crlf << 1;
        // Facets of a second solid in the same text are added to the same mesh.
        QTest::newRow("two solids") << whole + whole << 2;
    }
    void readsAsciiThatOnlyLacksItsEnd()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, triangles);
        const StlMesh mesh = StlMesh::fromData(text);
        QCOMPARE(mesh.triangleCount(), triangles);
        // Only the first nine floats are compared, because the row with two solids holds the
        // triangle twice.
        QCOMPARE(std::vector<float>(mesh.positions().begin(), mesh.positions().begin() + 9),
            oneTriangle);
    }

    void readsNumbersAsCDoes()
    {
        // The lines are parted by U+2028, U+0085 and U+2029 as well as LF. The numbers use a plus
        // sign, hexadecimal (−0x1p−2 is −0.25), a bare point on either side, and 1e−50, which is
        // too small for a float and becomes 0.
        const QByteArray text = "\xE2\x80\xA8 solid\nvertex +1.5e2 -0x1p-2 1e-50\xC2\x85"
                                "vertex .5 5. -0\xE2\x80\xA9vertex 1E0 2 3\n";
        const StlMesh mesh = StlMesh::fromData(text);
        const std::vector<float> expected {150, -0.25, 0, 0.5, 5, -0.0f, 1, 2, 3};
        QCOMPARE(mesh.positions(), expected);
        // −0 equals 0 in the comparison above, so the sign has to be asked for separately.
        QVERIFY(std::signbit(mesh.positions()[5]));
    }

    void writesUnitNormals()
    {
        // The second triangle has three equal corners and so no direction; its normal must be
        // zeros rather than NaN. The third has the edges (0, 0, 3) and (0, 3, 0), whose cross
        // product (−9, 0, 0) has to be scaled to length 1.
        const std::vector<float> positions {
            0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 3, 0, 3, 0};
        const QByteArray bytes = StlMesh(positions).binarySTL();
        QCOMPARE(bytes.size(), 84 + 3 * 50);
        QCOMPARE(bytes.left(80), QByteArray(80, '\0'));
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 80), 3u);
        const auto normal = [&bytes](int triangle) {
            float n[3];
            // Records of 50 bytes leave floats at addresses that are not multiples of 4, so they
            // are copied out instead of read in place.
            std::memcpy(n, bytes.constData() + 84 + 50 * triangle, 12);
            return std::vector<float>(n, n + 3);
        };
        QCOMPARE(normal(0), (std::vector<float> {0, 0, 1}));
        QCOMPARE(normal(1), (std::vector<float> {0, 0, 0}));
        QCOMPARE(normal(2), (std::vector<float> {-1, 0, 0}));
        // The attribute bytes follow the 12 bytes of the normal and the 36 of the corners, at
        // offset 48 of the record.
        QCOMPARE(bytes.mid(84 + 48, 2), QByteArray(2, '\0'));
    }

    void binaryRoundTripIsBitExact()
    {
        // Odd values: negative zero, a denormal, the largest float, a value with no short form.
        const std::vector<float> positions {-0.0f, std::numeric_limits<float>::denorm_min(),
            std::numeric_limits<float>::max(), 0.1f, 1.0f / 3, -7.25f, 1e-30f, 123456.789f, -1e30f};
        const StlMesh mesh(positions);
        const StlMesh back = StlMesh::fromData(mesh.binarySTL());
        // The bytes are compared because == on floats takes −0 and 0 as equal.
        QCOMPARE(std::memcmp(back.positions().data(), positions.data(), 36), 0);
        QCOMPARE(back.min(), mesh.min());
        QCOMPARE(back.max(), mesh.max());
    }

    // Around the sizes where the reader's block ends and where the file and the list get room
    // for whole huge pages (16 MiB: 466,034 triangles of positions, 335,543 of file).
    void binaryRoundTripOfManyTriangles_data()
    {
        QTest::addColumn<int>("triangles");
        // 335,542 triangles make a file of 16,777,184 bytes and one more makes 16,777,234, on
        // either side of 16 MiB. In the same way 466,033 triangles take 16,777,188 bytes of
        // positions and 466,034 take 16,777,224.
        for (const int triangles : {1, 511, 512, 513, 335542, 335543, 466033, 466034, 1000001})
            QTest::addRow("%d triangles", triangles) << triangles;
    }
    void binaryRoundTripOfManyTriangles()
    {
        QFETCH(int, triangles);
        std::vector<float> positions(size_t(triangles) * 9);
        // Multiples of a quarter of this size are exact in a float. The pattern repeats only after
        // 9973 × 7 floats, which is no multiple of 9, so triangles that end up in the wrong place
        // do not match by chance.
        for (size_t i = 0; i < positions.size(); ++i)
            positions[i] = float(i % 9973) * 0.25f - float(i % 7);
        const StlMesh mesh(positions);
        const QByteArray bytes = mesh.binarySTL();
        QCOMPARE(bytes.size(), 84 + 50 * qsizetype(triangles));
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 80), quint32(triangles));
        // The last record ends with 36 bytes of corners and 2 of attributes, so its corners start
        // 38 bytes before the end.
        QCOMPARE(std::memcmp(bytes.constData() + bytes.size() - 38,
                     positions.data() + 9 * (triangles - 1), 36),
            0);
        QCOMPARE(bytes.right(2), QByteArray(2, '\0'));
        const StlMesh back = StlMesh::fromData(bytes);
        QCOMPARE(back.triangleCount(), triangles);
        QVERIFY(back == mesh);
        QCOMPARE(back.min(), mesh.min());
        QCOMPARE(back.max(), mesh.max());
        // Cut short by a byte, the file no longer has a binary length, and its zero header does
        // not begin a text STL.
        try {
            const StlMesh cut = StlMesh::fromData(QByteArrayView(bytes).chopped(1));
            QFAIL(qPrintable(QStringLiteral("read %1 triangles").arg(cut.triangleCount())));
        } catch (const MeshError &error) {
            QCOMPARE(error.message(), QStringLiteral("Not an STL file."));
        }
    }

    void solidHeaderWithMatchingLengthIsBinary()
    {
        // The length decides before the first word does, so a binary file whose header says
        // "solid" is not read as text.
        const StlMesh mesh = StlMesh::fromData(binaryStl(oneTriangle, "solid OpenSCAD_Model"));
        QCOMPARE(mesh.positions(), oneTriangle);
    }

    void openscadBinaryAndAsciiReadTheSameMesh()
    {
        QTemporaryDir folder;
        // The hole runs from z = −1 to 7, right through the 6 high block, and stays inside its
        // outline, so the bounds remain those of the block.
        const QString script = QStringLiteral(
            "difference() { cube([20, 10, 6]); translate([5, 5, -1]) cylinder(r = 3, h = 8, $fn = "
            "24); }");
        const QString binaryPath = folder.filePath(QStringLiteral("part-bin.stl"));
        const QString asciiPath = folder.filePath(QStringLiteral("part-ascii.stl"));
        // The helper returns an error text, which is empty on success.
        QString error = PeerPrograms::openscad(script, binaryPath, QStringLiteral("binstl"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        error = PeerPrograms::openscad(script, asciiPath, QStringLiteral("asciistl"));
        QVERIFY2(error.isEmpty(), qPrintable(error));

        const QByteArray binaryBytes = PeerPrograms::readAll(binaryPath);
        const StlMesh binary = StlMesh::fromData(binaryBytes);
        const StlMesh ascii = StlMesh::fromData(PeerPrograms::readAll(asciiPath));
        // Makes sure that the two exports really differ in form; two binary files would agree
        // without testing the text reader.
        QVERIFY(!PeerPrograms::readAll(asciiPath).startsWith(binaryBytes.left(84)));
        QVERIFY(binary.triangleCount() > 24);
        QCOMPARE(ascii.triangleCount(), binary.triangleCount());
        // The ASCII form prints six significant digits, so corners agree to that precision.
        QVERIFY(MeshColours::sameGeometry(binary, ascii, 1e-4f));
        for (int axis = 0; axis < 3; ++axis) {
            QVERIFY(std::fabs(ascii.min()[axis] - binary.min()[axis]) < 1e-4);
            QVERIFY(std::fabs(ascii.max()[axis] - binary.max()[axis]) < 1e-4);
        }
        QCOMPARE(binary.min(), (StlMesh::Point {0, 0, 0}));
        QCOMPARE(binary.max(), (StlMesh::Point {20, 10, 6}));
        // Our writer's output of the same mesh reads back to it exactly.
        QCOMPARE(StlMesh::fromData(binary.binarySTL()), binary);
    }
};

TOLVAN_TEST_MAIN(StlMeshTest)
#include "tst_stlmesh.moc"
