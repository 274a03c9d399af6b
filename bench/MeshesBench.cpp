// Reads a sphere of about a million triangles that OpenSCAD builds at run time, and prints our
// figures beside a peer's for the same input in the same run:
//   reading the 3MF into a mesh      vs  only inflating its model entry with libdeflate
//   reading the 3MF into a mesh      vs  lib3mf reading the same file
//   binary STL write and read        vs  a plain copy of the same bytes
//   peak memory while reading        vs  the binary STL's size
// The ratio is always ours over the peer's figure.
// Usage: bench_meshes [$fn]   (default 1000, about 1,000,000 triangles)

#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Meshes/ThreeMFRead.h"
#include "WexaCore/Meshes/ZipArchive.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <libdeflate.h>

#ifdef TOLVAN_HAVE_LIB3MF
#include <Model/COM/NMR_DLLInterfaces.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int rounds = 5;

// The fastest of a few rounds, in milliseconds.
double bestOf(const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took
            = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

void pair(
    const char *what, const char *ours, double a, const char *peer, double b, const char *unit)
{
    std::printf("%-34s %-22s %10.1f %s   %-26s %10.1f %s   ratio %.2f\n", what, ours, a, unit, peer,
        b, unit, a / b);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return file.readAll();
}

bool build(const QString &scad, const QString &out, const QString &format)
{
    QProcess openscad;
    openscad.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    openscad.start(QStringLiteral("openscad"),
        {QStringLiteral("-o"), out, QStringLiteral("--export-format"), format, scad});
    return openscad.waitForFinished(-1) && openscad.exitCode() == 0;
}

// Only what reading a 3MF cannot do without: inflating the model entry.
QByteArray inflateModel(const QByteArray &file)
{
    const ZipArchive archive(file);
    const ZipArchive::Entry entry = archive.entries().value(QStringLiteral("3D/3dmodel.model"));
    const qint64 start = entry.offset + 30
        + qFromLittleEndian<quint16>(file.constData() + entry.offset + 26)
        + qFromLittleEndian<quint16>(file.constData() + entry.offset + 28);
    QByteArray out(entry.uncompressed, Qt::Uninitialized);
    libdeflate_decompressor *decompressor = libdeflate_alloc_decompressor();
    size_t written = 0;
    libdeflate_deflate_decompress(decompressor, file.constData() + start, size_t(entry.compressed),
        out.data(), size_t(out.size()), &written);
    libdeflate_free_decompressor(decompressor);
    return out;
}

#ifdef TOLVAN_HAVE_LIB3MF
qint64 lib3mfTriangles(const QString &path)
{
    using namespace NMR;
    PLib3MFModel *model = nullptr;
    PLib3MFModelReader *reader = nullptr;
    PLib3MFModelResourceIterator *meshes = nullptr;
    qint64 total = 0;
    if (lib3mf_createmodel(&model) != 0 || lib3mf_model_queryreader(model, "3mf", &reader) != 0
        || lib3mf_reader_readfromfileutf8(reader, path.toUtf8().constData()) != 0
        || lib3mf_model_getmeshobjects(model, &meshes) != 0) {
        std::fprintf(stderr, "lib3mf could not read the file\n");
        std::exit(1);
    }
    BOOL more = false;
    while (lib3mf_resourceiterator_movenext(meshes, &more) == 0 && more) {
        PLib3MFModelResource *resource = nullptr;
        lib3mf_resourceiterator_getcurrent(meshes, &resource);
        DWORD vertexCount = 0, triangleCount = 0;
        lib3mf_meshobject_getvertexcount(resource, &vertexCount);
        lib3mf_meshobject_gettrianglecount(resource, &triangleCount);
        std::vector<MODELMESHVERTEX> vertices(vertexCount);
        std::vector<MODELMESHTRIANGLE> triangles(triangleCount);
        lib3mf_meshobject_getvertices(resource, vertices.data(), vertexCount, nullptr);
        lib3mf_meshobject_gettriangleindices(resource, triangles.data(), triangleCount, nullptr);
        total += triangleCount;
        lib3mf_release(resource);
    }
    lib3mf_release(meshes);
    lib3mf_release(reader);
    lib3mf_release(model);
    return total;
}
#endif

// A figure of /proc/self/status in bytes: VmHWM (peak resident) or VmRSS (resident now). Unlike
// getrusage's maximum they start afresh in a new program image.
long statusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLong()
                * 1024;
    }
    return -1;
}

// Run as "bench_meshes --peak <file>": reads the 3MF in a fresh process and prints how much its
// peak resident memory grew while reading.
int measurePeak(const QString &path)
{
    const long before = statusBytes("VmRSS:");
    const BuiltMesh built = ThreeMFRead::read(path);
    std::printf("%ld\n", statusBytes("VmHWM:") - before);
    return built.mesh.triangleCount() > 0 ? 0 : 1;
}

long peakWhileReading(const QString &path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), path});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(
            stderr, "the reading process failed: %s\n", child.readAllStandardError().constData());
        return -1;
    }
    return child.readAllStandardOutput().trimmed().toLong();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0)
        return measurePeak(QString::fromLocal8Bit(argv[2]));
    const int fn = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir folder;
    const QString scad = folder.filePath(QStringLiteral("sphere.scad"));
    const QString threeMF = folder.filePath(QStringLiteral("sphere.3mf"));
    const QString stl = folder.filePath(QStringLiteral("sphere.stl"));
    {
        QFile file(scad);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(QStringLiteral("sphere(r = 40, $fn = %1);\n").arg(fn).toUtf8());
    }
    std::printf("building a sphere with $fn = %d in OpenSCAD ...\n", fn);
    if (!build(scad, threeMF, QStringLiteral("3mf"))
        || !build(scad, stl, QStringLiteral("binstl"))) {
        std::fprintf(stderr, "openscad failed\n");
        return 1;
    }
    const QByteArray threeMFBytes = readFile(threeMF);
    const QByteArray stlBytes = readFile(stl);
    qint64 triangles = 0;
    const double ours
        = bestOf([&] { triangles = ThreeMFRead::parse(threeMFBytes).mesh.triangleCount(); });
    qint64 inflated = 0;
    const double inflate = bestOf([&] { inflated = inflateModel(threeMFBytes).size(); });
    std::printf("%lld triangles; 3MF %lld bytes, model part %lld bytes; binary STL %lld bytes\n\n",
        static_cast<long long>(triangles), static_cast<long long>(threeMFBytes.size()),
        static_cast<long long>(inflated), static_cast<long long>(stlBytes.size()));

    pair("3MF read vs inflating the model", "ThreeMFRead::parse", ours, "libdeflate inflate",
        inflate, "ms");
#ifdef TOLVAN_HAVE_LIB3MF
    qint64 peerTriangles = 0;
    const double peer = bestOf([&] { peerTriangles = lib3mfTriangles(threeMF); });
    pair("3MF read vs lib3mf 1.8.1", "ThreeMFRead::read",
        bestOf([&] { ThreeMFRead::read(threeMF); }), "lib3mf read", peer, "ms");
    if (peerTriangles != triangles)
        std::printf("  (lib3mf read %lld triangles)\n", static_cast<long long>(peerTriangles));
#else
    std::printf("lib3mf was not found when this was built; no peer figure for the 3MF read.\n");
#endif

    const StlMesh mesh = StlMesh::fromData(stlBytes);
    const double roundTrip = bestOf([&] { StlMesh::fromData(mesh.binarySTL()); });
    const double copy = bestOf([&] {
        QByteArray copied(stlBytes.size(), Qt::Uninitialized);
        std::memcpy(copied.data(), stlBytes.constData(), size_t(stlBytes.size()));
    });
    pair("binary STL write + read vs copy", "binarySTL + fromData", roundTrip, "a plain copy", copy,
        "ms");

    const long peak = peakWhileReading(threeMF);
    pair("peak memory reading the 3MF", "added resident", double(peak) / 1e6, "binary STL size",
        double(stlBytes.size()) / 1e6, "MB");
    return 0;
}
