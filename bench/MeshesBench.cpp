// Reads a sphere of about a million triangles that OpenSCAD builds at run time, and prints our
// figures beside a peer's for the same input in the same run:
//   reading the 3MF into a mesh      vs  only inflating its model entry with libdeflate
//   reading the 3MF into a mesh      vs  lib3mf reading the same file
//   binary STL write and read        vs  a plain copy of the same bytes
//   peak memory while reading        vs  the binary STL's size
// The ratio is always ours over the peer's figure, each the median of a few rounds (the peak of
// a reading process of its own each round); ours and its peers are timed in turn, round by
// round, so a busy spell of the machine slows both. The two limits (inflating, copying) are
// printed twice: writing into fresh memory and into a touched buffer. The read must stay at
// least 8x faster than lib3mf's, the STL write and read at most 1.1x the copy into fresh memory
// and the read's peak at most 1.5x the binary STL; each says "met" or "missed", and a run that
// misses any ends with status 1. A peer that fails, or reads another triangle count than ours,
// ends the program. The STL rounds also count their page faults, which the limit against fresh
// memory is mostly about.
// Usage: bench_meshes [$fn]   (default 1000, about 1,000,000 triangles)

#include "BenchLimit.h"
#include "BenchSphere.h"
#include "BenchTiming.h"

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
#include "Lib3mfRead.h"
#endif

#include <sys/resource.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using BenchTiming::Figure;

constexpr int rounds = 5;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return file.readAll();
}

// A buffer the limits write into. Fresh, it is new memory whose pages the kernel maps as they are
// first written, which on some machines costs far more than the writing; touched, its pages are
// already there, as in a program that reuses its buffers. Both are printed, so a ratio against
// a limit bound by page faults cannot hide slow code.
class Target
{
public:
    Target(qsizetype size, bool touched)
        : m_size(size)
        , m_touched(touched)
    {
        if (touched)
            m_kept = QByteArray(size, '\0');
    }
    char *get()
    {
        if (!m_touched)
            m_fresh = QByteArray(m_size, Qt::Uninitialized);
        return written();
    }
    // What the last get() gave, to check what was written into it.
    char *written() { return m_touched ? m_kept.data() : m_fresh.data(); }
    const char *name() const { return m_touched ? "touched buffer" : "fresh buffer"; }

private:
    qsizetype m_size;
    bool m_touched;
    QByteArray m_kept;
    QByteArray m_fresh;
};

// Only what reading a 3MF cannot do without: inflating the model entry. Returns its size.
qint64 inflateModel(const QByteArray &file, Target &target)
{
    const ZipArchive archive(file);
    const ZipArchive::Entry entry = archive.entries().value(QStringLiteral("3D/3dmodel.model"));
    const qint64 start = entry.offset + 30
        + qFromLittleEndian<quint16>(file.constData() + entry.offset + 26)
        + qFromLittleEndian<quint16>(file.constData() + entry.offset + 28);
    libdeflate_decompressor *decompressor = libdeflate_alloc_decompressor();
    size_t written = 0;
    const libdeflate_result result
        = libdeflate_deflate_decompress(decompressor, file.constData() + start,
            size_t(entry.compressed), target.get(), size_t(entry.uncompressed), &written);
    libdeflate_free_decompressor(decompressor);
    BenchTiming::require(result == LIBDEFLATE_SUCCESS && qint64(written) == entry.uncompressed,
        "libdeflate could not inflate the model entry");
    return qint64(written);
}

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

// The minor page faults of this process so far: each maps one page, small or huge, of new memory.
long pageFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The work, adding the page faults of each run to `faults`.
std::function<void()> countingFaults(long &faults, std::function<void()> work)
{
    return [&faults, work = std::move(work)] {
        const long before = pageFaults();
        work();
        faults += pageFaults() - before;
    };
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
    const QStringList built
        = BenchSphere::build(folder, 40, fn, {QStringLiteral("3mf"), QStringLiteral("binstl")});
    const QString &threeMF = built[0];
    const QString &stl = built[1];
    const QByteArray threeMFBytes = readFile(threeMF);
    const QByteArray stlBytes = readFile(stl);
    const StlMesh mesh = StlMesh::fromData(stlBytes);
    const qint64 triangles = mesh.triangleCount();
    const qint64 modelSize
        = ZipArchive(threeMFBytes).entries().value(QStringLiteral("3D/3dmodel.model")).uncompressed;
    std::printf("%lld triangles; 3MF %lld bytes, model part %lld bytes; binary STL %lld bytes\n\n",
        static_cast<long long>(triangles), static_cast<long long>(threeMFBytes.size()),
        static_cast<long long>(modelSize), static_cast<long long>(stlBytes.size()));
    bool met = true;

    qint64 parsed = 0;
    Target freshModel(modelSize, false);
    Target touchedModel(modelSize, true);
    const std::vector<Figure> parse = BenchTiming::interleave(rounds,
        {[&] { parsed = ThreeMFRead::parse(threeMFBytes).mesh.triangleCount(); },
            [&] { inflateModel(threeMFBytes, freshModel); },
            [&] { inflateModel(threeMFBytes, touchedModel); }});
    BenchTiming::require(parsed == triangles,
        "our 3MF read gives " + std::to_string(parsed) + " triangles and the STL "
            + std::to_string(triangles));
    const Target *models[] = {&freshModel, &touchedModel};
    for (size_t i = 0; i < 2; ++i) {
        const std::string peer = std::string("libdeflate, ") + models[i]->name();
        BenchTiming::printPair("3MF read vs inflating the model", "ThreeMFRead::parse", parse[0],
            peer.c_str(), parse[i + 1]);
    }
#ifdef TOLVAN_HAVE_LIB3MF
    qint64 peerTriangles = 0;
    const std::vector<Figure> read = BenchTiming::interleave(rounds,
        {[&] { ThreeMFRead::read(threeMF); },
            [&] { peerTriangles = Lib3mfRead::triangles(threeMF); }});
    BenchTiming::require(peerTriangles == triangles,
        "lib3mf read " + std::to_string(peerTriangles) + " triangles, not "
            + std::to_string(triangles));
    BenchTiming::printPair(
        "3MF read vs lib3mf 1.8.1", "ThreeMFRead::read", read[0], "lib3mf read", read[1]);
    met &= BenchLimit::faster("3MF read vs lib3mf 1.8.1", read[0], read[1], 8);
#else
    std::printf("lib3mf was not found when this was built; no peer figure for the 3MF read.\n");
#endif

    Target freshCopy(stlBytes.size(), false);
    Target touchedCopy(stlBytes.size(), true);
    const auto copyInto = [&](Target &target) {
        std::memcpy(target.get(), stlBytes.constData(), size_t(stlBytes.size()));
    };
#ifdef __GLIBC__
    // The 3MF rounds leave free memory at the top of the heap, where the round trip's list would
    // find pages already mapped. Handed back first, every round writes new memory, as the copy
    // into a fresh buffer does; the fault counts show it.
    malloc_trim(0);
#endif
    long faults[3] = {};
    const std::vector<Figure> copy = BenchTiming::interleave(rounds,
        {countingFaults(faults[0],
             [&] {
                 BenchTiming::require(
                     StlMesh::fromData(mesh.binarySTL()).triangleCount() == triangles,
                     "the binary STL does not read back");
             }),
            countingFaults(faults[1], [&] { copyInto(freshCopy); }),
            countingFaults(faults[2], [&] { copyInto(touchedCopy); })});
    BenchTiming::require(
        StlMesh::fromData(mesh.binarySTL()) == mesh, "the binary STL reads back another mesh");
    Target *copies[] = {&freshCopy, &touchedCopy};
    for (size_t i = 0; i < 2; ++i) {
        BenchTiming::require(QByteArrayView(copies[i]->written(), stlBytes.size()) == stlBytes,
            "the plain copy differs from the file");
        const std::string peer = std::string("a plain copy, ") + copies[i]->name();
        BenchTiming::printPair("binary STL write + read vs copy", "binarySTL + fromData", copy[0],
            peer.c_str(), copy[i + 1]);
    }
    std::printf("%-34s page faults a round: ours %ld, the copy into a fresh buffer %ld, into a "
                "touched one %ld\n",
        "binary STL write + read vs copy", faults[0] / rounds, faults[1] / rounds,
        faults[2] / rounds);
    met &= BenchLimit::notSlower("binary STL write + read vs copy", copy[0], copy[1], 1.1);

    std::vector<double> peaks;
    for (int round = 0; round < rounds; ++round) {
        const long peak = peakWhileReading(threeMF);
        BenchTiming::require(peak > 0, "the reading process failed");
        peaks.push_back(double(peak) / 1e6);
    }
    const Figure peak = BenchTiming::figureOf(peaks);
    const double stlSize = double(stlBytes.size()) / 1e6;
    BenchTiming::printPair("peak memory reading the 3MF", "added resident", peak, "binary STL size",
        {stlSize, stlSize, stlSize}, "MB");
    met &= BenchLimit::atMost("peak memory reading the 3MF", peak, stlSize, 1.5);
    return met ? 0 : 1;
}
