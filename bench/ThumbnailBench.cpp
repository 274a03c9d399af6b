// Renders the 320-pixel thumbnail of a sphere of about a million triangles that OpenSCAD builds
// at run time, and prints it beside the peer figure of the same run: reading the same mesh's 3MF
// with our reader. A thumbnail is made of every build right after its mesh is read, so it should
// cost no more than the reading. Also prints the 1024-pixel preview on a bed, for scale. The
// ratio is ours over the peer's, each the median of several rounds. A reading that does not give
// the sphere, or a picture that does not decode as the part in the middle, ends the program.
// Usage: bench_thumbnail [$fn]   (default 1000, about 1,000,000 triangles)

#include "BenchSphere.h"
#include "BenchTiming.h"

#include "WexaCore/Meshes/ThreeMFRead.h"
#include "WexaCore/Stage/MeshScenePicture.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int rounds = 7;

// Whether the bytes are a PNG of side × side with the part opaque in the middle and nothing in
// the corners.
bool framedPicture(const std::optional<QByteArray> &png, int side)
{
    if (!png)
        return false;
    const QImage image = QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32);
    return image.size() == QSize(side, side) && qAlpha(image.pixel(side / 2, side / 2)) == 255
        && qAlpha(image.pixel(0, 0)) == 0 && qAlpha(image.pixel(side - 1, side - 1)) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int fn = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir folder;
    const QString threeMF = BenchSphere::build(folder, 50, fn, {QStringLiteral("3mf")}).first();

    std::shared_ptr<const BuiltMesh> built;
    const BenchTiming::Figure reading = BenchTiming::measure(
        rounds, [&] { built = std::make_shared<const BuiltMesh>(ThreeMFRead::read(threeMF)); });
    const qint64 triangles = built->mesh.triangleCount();
    // OpenSCAD's sphere of n segments has n / 2 rings: 2 n triangles a ring, less the poles'.
    BenchTiming::require(triangles > qint64(fn) * fn * 9 / 10 && triangles <= qint64(fn) * fn,
        "The 3MF did not read back as the sphere");
    std::printf("%lld triangles\n", static_cast<long long>(triangles));

    const std::shared_ptr<const StlMesh> mesh(built, &built->mesh);
    std::optional<QByteArray> thumbnail;
    const BenchTiming::Figure drawing = BenchTiming::measure(
        rounds, [&] { thumbnail = MeshScenePicture::thumbnail(mesh, built->colours); });
    BenchTiming::require(framedPicture(thumbnail, MeshScenePicture::thumbnailSide),
        "The thumbnail is not a picture of the sphere");
    std::optional<QByteArray> preview;
    const BenchTiming::Figure previewing = BenchTiming::measure(rounds, [&] {
        preview
            = MeshScenePicture::preview(mesh, built->colours, QList<double> {256, 256, 256}, "iso");
    });
    BenchTiming::require(framedPicture(preview, MeshScenePicture::previewSide),
        "The preview is not a picture of the sphere");

    BenchTiming::printPair("320 px thumbnail vs 3MF read", "MeshScenePicture::thumbnail", drawing,
        "ThreeMFRead::read", reading);
    BenchTiming::printPair("1024 px preview vs 3MF read", "MeshScenePicture::preview", previewing,
        "ThreeMFRead::read", reading);
    return 0;
}
