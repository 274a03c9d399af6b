// Builds a sphere of about a million triangles in the window model with the real OpenSCAD (built,
// stored, thumbnailed and shown), then asks for the same build again, which restores the kept
// one from the store. Prints both times, the restore's share of the build (at most 5 %), and the
// longest stall of the main thread during each (at most 50 ms); the idle event loop's longest
// gap is printed first, the floor a machine shared with other work sets under both.
// Usage: bench_buildrestore [fn]   (the sphere has about fn × fn triangles; default 1000)

#include "BenchHome.h"
#include "StallProbe.h"

#include "App/Studio/Studio.h"

#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Library/SourceKey.h"
#include "WexaCore/Scripts/IncludeCheck.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

constexpr double restoreShareLimit = 0.05;
constexpr qint64 stallLimitMs = 50;
const QString openscad = QStringLiteral("/usr/bin/openscad");

// Runs the event loop until the condition holds or the time runs out.
bool waitUntil(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

struct Phase
{
    qint64 wallMs = 0;
    qint64 stallMs = 0;
    bool done = false;
};

// Asks for a full build and waits until its mesh is shown.
Phase request(Studio &studio, StallProbe &probe)
{
    BuildsModel &builds = studio.builds();
    const qint64 revision = builds.meshRevision();
    QElapsedTimer wall;
    probe.start();
    wall.start();
    builds.build(false);
    const bool shown = waitUntil(
        [&] {
            return builds.status().is(StudioStatus::Case::done) && builds.meshRevision() != revision
                && builds.mesh();
        },
        600000);
    Phase phase;
    phase.wallMs = wall.elapsed();
    phase.stallMs = probe.stop();
    phase.done = shown;
    return phase;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int fn = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;

    QTemporaryDir home;
    const QString script = home.path() + QStringLiteral("/Documents/Tolvan/Sphere/src/main.scad");
    const QString text
        = QStringLiteral("fn = %1; // [3:2000]\nsphere(r = 20, $fn = fn);\n").arg(fn);
    QDir().mkpath(QFileInfo(script).path());
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
        std::fprintf(stderr, "Cannot write the sphere's script. No ratio is printed.\n");
        return 1;
    }
    file.close();

    const std::unique_ptr<UserDefaults> defaults = BenchHome::defaults(home, QStringList {script});
    const StudioEnvironment environment = BenchHome::environment(home, defaults.get(), openscad);
    Studio studio(environment);
    studio.open(script);
    // The source key with OpenSCAD's version, so the second request finds the first build.
    const QString key = SourceKey::of(text, IncludeCheck::closure(script, text, QStringList()),
        OpenSCAD::cachedAbilities(openscad).version);
    if (!waitUntil([&] { return studio.scriptModel().sourceKey() == key; }, 20000)) {
        std::fprintf(stderr, "The script did not open. No ratio is printed.\n");
        return 1;
    }
    // A script never built opens on a first preview; the measurements start once it has ended.
    if (!waitUntil(
            [&] { return !studio.builds().status().is(StudioStatus::Case::building); }, 600000)) {
        std::fprintf(stderr, "The opening preview did not end. No ratio is printed.\n");
        return 1;
    }

    StallProbe probe;
    probe.start();
    waitUntil([] { return false; }, 300);
    const qint64 idleStall = probe.stop();

    std::printf("building a sphere with $fn = %d in the window model ...\n", fn);
    const Phase built = request(studio, probe);
    const std::optional<Run> kept = studio.builds().currentRun();
    const qint64 triangles = kept ? kept->triangleCount : 0;
    if (!built.done || !kept || studio.store().list(script).size() != 1
        || !QFile::exists(studio.store().thumbnailURL(*kept))) {
        std::fprintf(stderr,
            "The build was not stored with its thumbnail and shown (%s). No "
            "ratio is printed.\n",
            qPrintable(studio.builds().status().message));
        return 1;
    }
    const Phase restored = request(studio, probe);
    if (!restored.done || studio.builds().currentRun() != kept
        || studio.builds().mesh()->triangleCount() != triangles
        || studio.store().list(script).size() != 1) {
        std::fprintf(stderr, "The kept build was not restored. No ratio is printed.\n");
        return 1;
    }

    const double share = double(restored.wallMs) / double(built.wallMs);
    std::printf("idle event loop, 300 ms:                      longest stall %3lld ms\n",
        qint64(idleStall));
    std::printf("build, store, thumbnail, show %7lld triangles: %6lld ms, longest stall %3lld ms\n",
        qint64(triangles), qint64(built.wallMs), qint64(built.stallMs));
    std::printf("restore the kept build:                        %6lld ms, longest stall %3lld ms\n",
        qint64(restored.wallMs), qint64(restored.stallMs));
    std::printf("restore / build ratio %.3f\n", share);
    const bool ok = share <= restoreShareLimit && built.stallMs <= stallLimitMs
        && restored.stallMs <= stallLimitMs;
    std::printf("%s\n",
        ok ? "restore within 5 % of the build, no stall over 50 ms" : "a figure exceeds its limit");
    return ok ? 0 : 1;
}
