// The stage's offscreen pictures, by their properties rather than golden images: the picture's
// size and transparency, the part framed in the middle, the bed only where asked for, the
// colours of a painted build, the same bytes from any thread, and no failure on degenerate
// meshes. Each picture is also saved under screenshots/ beside the test for a person to look at.

#include "TolvanTest.h"

#include "../Meshes/BoxMesh.h"
#include "../Meshes/PeerPrograms.h"

#include "WexaCore/Stage/MeshScene.h"
#include "WexaCore/Stage/MeshScenePicture.h"
#include "WexaCore/Stage/SceneRaster.h"
#include "WexaCore/Stage/ViewProjection.h"

#include <QImage>

#include <cmath>
#include <thread>

namespace {

using Bed = std::optional<QList<double>>;

// Does nothing when there is no picture or the file cannot be opened. The saved pictures are for
// looking at; the tests check the bytes they hold in memory.
void keep(const QString &name, const std::optional<QByteArray> &png)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (png && file.open(QIODevice::WriteOnly))
        file.write(*png);
}

// A missing picture becomes a null image of size 0 × 0, so the size checks in the tests fail on it
// with a clear message. One pixel format for all lets two decoded images be compared as a whole.
QImage decoded(const std::optional<QByteArray> &png)
{
    return png ? QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32) : QImage();
}

int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

// The smallest rectangle around all pixels that are not fully transparent. It stays invalid when
// nothing is drawn, which degenerateMeshes() and noMesh() rely on. QRect counts its right and
// bottom edge as the last pixel inside, not the one after it.
QRect drawnBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (alphaAt(image, x, y) > 0)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Where the part's bounding box falls in a picture of the scene, in pixels.
QRectF partBox(const StageScene &scene, int size)
{
    // The scene needs a mesh, and each corner needs a projection, as both are dereferenced here.
    // The box is taken in the mesh's own coordinates and its corners are mapped to the scene
    // afterwards, the way the part itself is placed.
    const ViewProjection view(scene.camera, QSizeF(size, size), scene.bounds());
    Box own;
    own.include(Vec3::of(scene.mesh->min()));
    own.include(Vec3::of(scene.mesh->max()));
    QRectF box;
    for (const Vec3 &corner : own.corners()) {
        const Vec3 p = *view.project(scene.meshToScene().map(corner));
        // Uniting ignores a QRectF of zero width and height, so a bare point would be lost.
        // Widening it by 0.01 each way gives it a size, at the price of a box 0.01 pixels too
        // large on each side.
        box |= QRectF(p.x, p.y, 0, 0).adjusted(-0.01, -0.01, 0.01, 0.01);
    }
    return box;
}

// Opaque pixels outside the part's box (with a pixel to spare for the multisampled edge).
QList<QRgb> pixelsBesideThePart(const QImage &image, const QRectF &part)
{
    const QRectF spare = part.adjusted(-1.5, -1.5, 1.5, 1.5);
    QList<QRgb> out;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The middle of the pixel is tested, hence the half. Partly transparent pixels are
            // taken too, so a caller that compares exact colours has to leave them out itself.
            if (alphaAt(image, x, y) > 0 && !spare.contains(x + 0.5, y + 0.5))
                out.append(image.pixel(x, y));
        }
    }
    return out;
}

// Whether a colour's hue is plainly red, green or blue: that channel well above the others.
int dominant(QRgb c)
{
    // The lead has to be more than 60 over both other channels. For example 220, 30, 30 gives 0
    // for red, while a grey such as 120, 120, 125 gives −1.
    const int r = qRed(c);
    const int g = qGreen(c);
    const int b = qBlue(c);
    if (r > g + 60 && r > b + 60)
        return 0;
    if (g > r + 60 && g > b + 60)
        return 1;
    if (b > r + 60 && b > g + 60)
        return 2;
    return -1;
}

// Counts the opaque pixels of each plain hue, indexed as in dominant(): red, green, blue. Soft
// edges and greys are not counted.
std::array<int, 3> hues(const QImage &image)
{
    std::array<int, 3> count {0, 0, 0};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // The test for a hue comes before the count, as −1 would be turned into a huge index.
            if (qAlpha(c) == 255 && dominant(c) >= 0)
                ++count[size_t(dominant(c))];
        }
    }
    return count;
}

std::shared_ptr<const StlMesh> box(std::array<float, 3> low, std::array<float, 3> high)
{
    return std::make_shared<const StlMesh>(BoxMesh::box(low, high));
}

} // namespace

// Stands outside the anonymous namespace because the macro specialises a Qt template, which cannot
// be done from inside it.
Q_DECLARE_METATYPE(Bed)

class SnapshotsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pictureSize_data();
    void pictureSize();
    void thumbnailFramesTheBox_data();
    void thumbnailFramesTheBox();
    void bedOnlyWhereAskedFor_data();
    void bedOnlyWhereAskedFor();
    void paintedColoursShow_data();
    void paintedColoursShow();
    void backFacesAreLitAsFrontFaces();
    void sameBytesFromManyThreads();
    void namedViewsOfABuild();
    void degenerateMeshes_data();
    void degenerateMeshes();
    void noMesh();

private:
    // Removed with the test object. The mesh is read into memory in initTestCase(), so the tests
    // do not need the file again.
    QTemporaryDir m_folder;
    // Built once by OpenSCAD and shared by the tests. It is const, so the threads in
    // sameBytesFromManyThreads() can all read it.
    std::shared_ptr<const StlMesh> m_build;
};

void SnapshotsTest::initTestCase()
{
    // A real build: a block with a sphere on it, as OpenSCAD makes it.
    const QString stl = m_folder.filePath("build.stl");
    // The block is 30 × 20 and 8 high. The sphere's centre lies on its top face, so with radius 9
    // it rises to about 17 and also comes out about 1 below the block's base. An empty string
    // means that OpenSCAD succeeded.
    const QString failure = PeerPrograms::openscad(
        "translate([-15, -10, 0]) cube([30, 20, 8]); translate([0, 0, 8]) sphere(r = 9, $fn = 64);",
        stl);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_build = std::make_shared<const StlMesh>(StlMesh::fromData(PeerPrograms::readAll(stl)));
}

void SnapshotsTest::pictureSize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("drawn");

    // The sides at both limits are drawn, 1 and maxSide, and the values just past them are
    // refused, 0 and maxSide + 1.
    QTest::newRow("thumbnail") << MeshScenePicture::thumbnailSide << true;
    QTest::newRow("preview") << MeshScenePicture::previewSide << true;
    QTest::newRow("one pixel") << 1 << true;
    QTest::newRow("odd") << 17 << true;
    QTest::newRow("largest") << SceneRaster::maxSide << true;
    QTest::newRow("zero") << 0 << false;
    QTest::newRow("negative") << -320 << false;
    QTest::newRow("too large") << SceneRaster::maxSide + 1 << false;
}

void SnapshotsTest::pictureSize()
{
    QFETCH(int, size);
    QFETCH(bool, drawn);

    const StageScene scene = MeshScene::make(m_build, std::nullopt, std::nullopt, false, "iso");
    const std::optional<QByteArray> png = MeshScenePicture::render(scene, size);
    // A size out of range gives no picture at all, not an empty one.
    QCOMPARE(png.has_value(), drawn);
    if (!drawn)
        return;
    // The eight bytes that open a PNG file.
    QVERIFY(png->startsWith("\x89PNG\r\n\x1a\n"));
    const QImage image = QImage::fromData(*png, "PNG");
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
}

void SnapshotsTest::thumbnailFramesTheBox_data()
{
    QTest::addColumn<QList<float>>("low");
    QTest::addColumn<QList<float>>("high");

    // Shapes that strain the framing in different ways: a column of 4 × 4 × 60, a plate only 6
    // high, a part hundreds of units from the origin, and one less than a unit across.
    QTest::newRow("cube") << QList<float> {0, 0, 0} << QList<float> {20, 20, 20};
    QTest::newRow("tall") << QList<float> {-2, -2, 0} << QList<float> {2, 2, 60};
    QTest::newRow("wide") << QList<float> {0, 0, 0} << QList<float> {120, 80, 6};
    QTest::newRow("far from the origin")
        << QList<float> {500, -300, 40} << QList<float> {530, -290, 55};
    QTest::newRow("tiny") << QList<float> {0, 0, 0} << QList<float> {0.2f, 0.3f, 0.1f};
}

void SnapshotsTest::thumbnailFramesTheBox()
{
    QFETCH(QList<float>, low);
    QFETCH(QList<float>, high);

    const auto mesh = box({low[0], low[1], low[2]}, {high[0], high[1], high[2]});
    const std::optional<QByteArray> png = MeshScenePicture::thumbnail(mesh, std::nullopt);
    keep(QStringLiteral("thumbnail-") + QTest::currentDataTag(), png);
    const QImage image = decoded(png);
    QCOMPARE(image.size(), QSize(320, 320));
    // The corners stay transparent and the middle is opaque: the part is framed with room around
    // it and has no background behind it.
    for (const QPoint corner : {QPoint(0, 0), QPoint(319, 0), QPoint(0, 319), QPoint(319, 319)})
        QCOMPARE(alphaAt(image, corner.x(), corner.y()), 0);
    QCOMPARE(alphaAt(image, 160, 160), 255);
    // The part is drawn just where the one mapping of scene to view puts its box's corners...
    const QRect drawn = drawnBox(image);
    const QRectF expected = partBox(MeshScene::make(mesh, std::nullopt, std::nullopt, false, "iso"),
        MeshScenePicture::thumbnailSide);
    // One and a half pixels of slack for the smoothed edge and for rounding to whole pixels.
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1.5; };
    // A part drawn over the columns 40 to 279 has 279 as its right(), while its edge lies at 280,
    // so one is added to the right and bottom before comparing.
    QVERIFY2(near(drawn.left(), expected.left()) && near(drawn.right() + 1, expected.right())
            && near(drawn.top(), expected.top()) && near(drawn.bottom() + 1, expected.bottom()),
        qPrintable(QStringLiteral("drawn %1, %2 to %3, %4")
                       .arg(drawn.left())
                       .arg(drawn.top())
                       .arg(drawn.right())
                       .arg(drawn.bottom())));
    // ...which stands in the middle of the picture, the nearer corners a little larger in the
    // perspective, and touches no edge.
    const QPointF centre = QRectF(drawn).center();
    // Within 32 pixels of the middle, a tenth of the picture's side.
    QVERIFY2(std::abs(centre.x() - 160) < 32 && std::abs(centre.y() - 160) < 32,
        qPrintable(QStringLiteral("drawn around %1, %2").arg(centre.x()).arg(centre.y())));
    QVERIFY(drawn.left() > 0 && drawn.top() > 0 && drawn.right() < 319 && drawn.bottom() < 319);
    // The part's colour: the light theme's strong border grey, lit, so no hue of its own.
    const QRgb middle = image.pixel(160, 160);
    // The three channels lie within 8 of each other, so the lighting adds no tint.
    QVERIFY(
        std::abs(qRed(middle) - qBlue(middle)) < 8 && std::abs(qRed(middle) - qGreen(middle)) < 8);
}

void SnapshotsTest::bedOnlyWhereAskedFor_data()
{
    QTest::addColumn<Bed>("bed");
    QTest::addColumn<bool>("over");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("border");
    QTest::addColumn<bool>("outline");

    QTest::newRow("thumbnail") << Bed {} << false << 320 << false << false;
    // The bed numbers are its sides and height. Whether the part lies over the bed is passed in as
    // a flag, not worked out from the sizes: in the next row the 30 × 20 block is smaller than the
    // 40 × 30 bed, yet the outline is asked for.
    QTest::newRow("preview on a bed") << Bed {{256, 256, 256}} << false << 1024 << true << false;
    QTest::newRow("part over the bed") << Bed {{40, 30, 50}} << true << 1024 << true << true;
    // Two numbers are enough for a bed, as noMesh() shows, so it is the side of 0 that makes this
    // one unusable. It then gets neither border nor outline, though the flag is set.
    QTest::newRow("unusable bed") << Bed {{0, 256}} << true << 1024 << false << false;
}

void SnapshotsTest::bedOnlyWhereAskedFor()
{
    QFETCH(Bed, bed);
    QFETCH(bool, over);
    QFETCH(int, size);
    QFETCH(bool, border);
    QFETCH(bool, outline);

    const StageScene scene = MeshScene::make(m_build, std::nullopt, bed, over, "iso");
    const std::optional<QByteArray> png = MeshScenePicture::render(scene, size);
    keep(QStringLiteral("bed-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'),
        png);
    const QImage image = decoded(png);
    QCOMPARE(image.size(), QSize(size, size));
    const QList<QRgb> beside = pixelsBesideThePart(image, partBox(scene, size));
    // With no bed to draw, not one pixel may be coloured outside the part's box.
    QCOMPARE(!beside.isEmpty(), border);
    const RGB grey = StagePalette().borderStrong;
    const RGB red = StagePalette().danger;
    int greys = 0;
    int reds = 0;
    for (const QRgb c : beside) {
        // An edge pixel blended with the transparent ground need not have the exact colour of its
        // line.
        if (qAlpha(c) < 255)
            continue;
        // Each match adds 1. The colours are compared exactly, so at least some pixels of the
        // border must have the palette's colour, unlit and unblended.
        greys += qRed(c) == grey.r && qGreen(c) == grey.g && qBlue(c) == grey.b;
        reds += qRed(c) == red.r && qGreen(c) == red.g && qBlue(c) == red.b;
    }
    QCOMPARE(greys > 0, border);
    if (!outline) {
        QCOMPARE(reds, 0);
        return;
    }
    // The outline lies under the part's footprint, so look for it in the whole picture.
    int anywhere = 0;
    // The part has no colours of its own in this scene, so a pixel of exactly this red comes from
    // the outline.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb c = image.pixel(x, y);
            anywhere
                += qAlpha(c) == 255 && qRed(c) == red.r && qGreen(c) == red.g && qBlue(c) == red.b;
        }
    }
    QVERIFY(anywhere > 0);
}

void SnapshotsTest::paintedColoursShow_data()
{
    QTest::addColumn<bool>("paintSecond");
    QTest::addColumn<QList<int>>("shown");

    // The numbers are the hues as dominant() gives them: 0 red, 1 green, 2 blue.
    QTest::newRow("two script colours") << false << QList<int> {0, 2};
    QTest::newRow("second box painted green") << true << QList<int> {0, 1};
}

void SnapshotsTest::paintedColoursShow()
{
    QFETCH(bool, paintSecond);
    QFETCH(QList<int>, shown);

    std::vector<float> positions;
    // Two cubes of side 20 with a gap of 5 between them. Each is 12 triangles, so the first holds
    // triangles 0 to 11 and the second 12 to 23.
    BoxMesh::append(positions, {0, 0, 0}, {20, 20, 20});
    BoxMesh::append(positions, {25, 0, 0}, {45, 20, 20});
    const auto mesh = std::make_shared<const StlMesh>(std::move(positions));
    // One colour index for each of the 24 triangles: the first cube takes colour 0, red, and the
    // second colour 1, blue.
    std::vector<quint16> script(24, 0);
    std::fill(script.begin() + 12, script.end(), quint16(1));
    MeshColours colours(24, {{220, 30, 30}, {30, 30, 220}}, script);
    // Paints triangles 12 to 23 green over the script's blue. The blue must then be gone from the
    // picture, not merely covered in part.
    if (paintSecond) {
        std::vector<qint64> second(12);
        std::iota(second.begin(), second.end(), 12);
        colours.paint(second, colours.add({30, 200, 30}));
    }
    const std::optional<QByteArray> png = MeshScenePicture::thumbnail(mesh, colours);
    keep(
        QStringLiteral("colours-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'),
        png);
    const std::array<int, 3> count = hues(decoded(png));
    // A hue that should show needs over 1000 of the picture's 102400 pixels, so a few stray ones
    // do not count as shown. A hue that should not show may have none at all.
    for (int hue = 0; hue < 3; ++hue) {
        if (shown.contains(hue))
            QVERIFY2(count[size_t(hue)] > 1000, qPrintable(QString::number(count[size_t(hue)])));
        else
            QCOMPARE(count[size_t(hue)], 0);
    }
}

void SnapshotsTest::backFacesAreLitAsFrontFaces()
{
    // One triangle in the bed plane, seen from above, wound either way: double-sided, so a back
    // face is lit with its normal turned towards the eye and looks the same.
    const auto up
        = std::make_shared<const StlMesh>(std::vector<float> {0, 0, 0, 10, 0, 0, 0, 10, 0});
    // The same three corners with the last two swapped, which turns the triangle's normal round.
    const auto down
        = std::make_shared<const StlMesh>(std::vector<float> {0, 0, 0, 0, 10, 0, 10, 0, 0});
    const QImage front = decoded(MeshScenePicture::render(
        MeshScene::make(up, std::nullopt, std::nullopt, false, "top"), 64));
    const QImage back = decoded(MeshScenePicture::render(
        MeshScene::make(down, std::nullopt, std::nullopt, false, "top"), 64));
    // The triangle's long side runs through the middle of its bounding box, and so close to the
    // picture's middle at 32, 32. The pixel looked at is 4 to the left and 4 down from there,
    // towards the right angle and well inside the face.
    QCOMPARE(alphaAt(front, 28, 36), 255);
    QCOMPARE(front.pixel(28, 36), back.pixel(28, 36));
    QCOMPARE(front, back);
}

void SnapshotsTest::sameBytesFromManyThreads()
{
    // A scene with part, bed and outline, so the threads go through all these kinds of drawing.
    const StageScene scene
        = MeshScene::make(m_build, std::nullopt, QList<double> {120, 100}, true, "iso");
    const std::optional<QByteArray> alone = MeshScenePicture::render(scene, 1024);
    QVERIFY(alone);
    keep(QStringLiteral("threads"), alone);
    // Sized before the threads start, so the vector does not move its elements while they run.
    // Each thread writes just its own element, which needs no lock.
    std::vector<std::optional<QByteArray>> results(8);
    std::vector<std::thread> threads;
    // The index is captured by value, since the loop changes it while the threads are starting.
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = MeshScenePicture::render(scene, 1024); });
    // All threads are joined before the first result is compared. A failing QVERIFY returns at
    // once, and destroying a thread not yet joined would end the program.
    for (std::thread &thread : threads)
        thread.join();
    for (const std::optional<QByteArray> &result : results)
        QVERIFY(result == alone);
}

void SnapshotsTest::namedViewsOfABuild()
{
    for (const char *view : {"iso", "top", "bottom", "front", "back", "right", "left"}) {
        const std::optional<QByteArray> png
            = MeshScenePicture::preview(m_build, std::nullopt, QList<double> {220, 220, 250}, view);
        keep(QStringLiteral("view-") + view, png);
        const QImage image = decoded(png);
        QCOMPARE(image.size(), QSize(1024, 1024));
        // From each side the part covers the middle of the picture.
        QCOMPARE(alphaAt(image, 512, 512), 255);
    }
}

void SnapshotsTest::degenerateMeshes_data()
{
    QTest::addColumn<QList<float>>("corners");
    QTest::addColumn<bool>("drawsSomething");

    // 18 numbers make two triangles with all six corners at the same point, so there is no area to
    // draw and no size to frame.
    QTest::newRow("all points equal") << QList<float>(18, 3.5f) << false;
    QList<float> flat;
    for (const float v : {0, 0, 0, 10, 0, 0, 0, 10, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0})
        flat.append(v);
    QTest::newRow("flat") << flat << true;
    QList<float> line {0, 0, 0, 5, 5, 5, 10, 10, 10};
    QTest::newRow("all on a line") << line << false;
    // A triangle with sides of 1e30 beside one with sides of 1, in the same mesh.
    QTest::newRow("huge coordinate")
        << QList<float> {0, 0, 0, 1e30f, 0, 0, 0, 0, 1e30f, 0, 0, 0, 1, 0, 0, 0, 1, 0} << true;
    // From −3e38 to 3e38 is 6e38, more than a float can hold, so a size worked out in float would
    // become infinite.
    QTest::newRow("largest floats") << QList<float> {-3e38f, -3e38f, -3e38f, 3e38f, -3e38f, 3e38f,
        3e38f, 3e38f, -3e38f} << true;
    // Many triangles each over the whole picture: listing each in every tile it covers would
    // take memory of the triangles times the tiles.
    QList<float> stacked;
    for (int i = 0; i < 2000; ++i) {
        for (const float v : {-50.0f, -50.0f, 0.0f, 50.0f, -50.0f, 0.0f, 0.0f, 50.0f, 0.0f})
            stacked.append(v);
        // Raises the last corner by 0.001 from one triangle to the next, from 0 up to 1.999, so
        // the triangles overlap without being equal.
        stacked.last() = float(i) * 0.001f;
    }
    QTest::newRow("stacked large triangles") << stacked << true;
}

void SnapshotsTest::degenerateMeshes()
{
    QFETCH(QList<float>, corners);
    QFETCH(bool, drawsSomething);

    const auto mesh
        = std::make_shared<const StlMesh>(std::vector<float>(corners.begin(), corners.end()));
    for (const char *view : {"iso", "top", "front"}) {
        const StageScene scene
            = MeshScene::make(mesh, std::nullopt, QList<double> {200, 200}, true, view);
        // The camera must keep a usable distance even when the part has no size or an enormous
        // one.
        QVERIFY(scene.camera.distance() > 0 && std::isfinite(scene.camera.distance()));
        const std::optional<QByteArray> png = MeshScenePicture::render(scene, 320);
        QVERIFY(png);
        const QImage image = decoded(png);
        QCOMPARE(image.size(), QSize(320, 320));
        // A thumbnail takes no view name, so checking it once is enough. It also has no bed, so
        // whatever is drawn in it is the part, and an empty picture means that the part drew
        // nothing. The view wrapper compares the text, not the pointers.
        if (QByteArrayView(view) == "iso") {
            keep(QStringLiteral("degenerate-")
                    + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'),
                MeshScenePicture::thumbnail(mesh, std::nullopt));
            const QImage thumbnail = decoded(MeshScenePicture::thumbnail(mesh, std::nullopt));
            QCOMPARE(drawnBox(thumbnail).isValid(), drawsSomething);
        }
    }
}

void SnapshotsTest::noMesh()
{
    // Without a mesh both give no picture, even when a bed is passed, unlike render() below.
    QVERIFY(!MeshScenePicture::thumbnail(nullptr, std::nullopt));
    QVERIFY(!MeshScenePicture::preview(nullptr, std::nullopt, QList<double> {220, 220}, "iso"));
    // A scene without a part still draws its bed.
    const std::optional<QByteArray> png = MeshScenePicture::render(
        MeshScene::make(nullptr, std::nullopt, QList<double> {2, 2}, false, "iso"), 200);
    keep(QStringLiteral("no-part"), png);
    const QImage image = decoded(png);
    QCOMPARE(image.size(), QSize(200, 200));
    QVERIFY(drawnBox(image).isValid());
    // The bed alone is framed as a part would be, leaving the corner transparent.
    QCOMPARE(alphaAt(image, 0, 0), 0);
}

TOLVAN_TEST_MAIN(SnapshotsTest)
#include "tst_snapshots.moc"
