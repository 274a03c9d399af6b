// Keeps 500 builds of a script whose values hold a list of 300,000 numbers, a new list every
// build, and 500 builds of a script of three numbers, the peer; then opens each history in a
// fresh window model, restores older builds and makes one more build with the real OpenSCAD.
//
// The 500 builds are simulated past OpenSCAD: each is a finished build taken through the store's
// save path as the window takes one (KeptBuild::store on a worker thread: mesh, thumbnail,
// record and value files written, the history pruned to 500 and listed again; then the window
// model given the listing and the build on the main thread), with the real values and a small
// mesh. What is measured is that save path, not OpenSCAD.
//
// Prints for each script: the index's size and the value files beside it; the store's time to
// save a build (median, and the slowest of the last 50, at a full history); the main thread's
// longest stall while a build was saved and shown (2 ms probe); the time to list the history
// off the main thread; the time and longest stall of opening the history in a new window model;
// the time and longest stall of restoring older builds (their lists read back from their files);
// and a build through OpenSCAD once the history is full. Then the ratios, long list over peer.
// The idle event loop's longest gap is printed first: the floor a busy machine sets under every
// stall. Exits 1 when a history does not list, restore or build, or the long list's index or
// stall figures are more than 2 times the peer's (5 ms of stall is always allowed).
// Usage: bench_historyvalues [builds] [numbers]  (default 500 and 300000)

#include "BenchFiles.h"
#include "BenchHome.h"
#include "BenchLoop.h"
#include "BenchTiming.h"
#include "StallProbe.h"

#include "App/Studio/KeptBuild.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Builds/MeshBuild.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Scripts/StoredValue.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

const QString openscad = QStringLiteral("/usr/bin/openscad");

// The script, the values of its build `i`, and the build set through the window at the end.
struct Case
{
    QByteArray name;
    QString text;
    std::function<ParamValues(int)> values;
    std::function<void(ScriptParameters &, int)> change;
    // What the restored values must hold for build `i`.
    std::function<bool(const ParamValues &, int)> holds;
};

QList<double> numbers(int count, int build)
{
    QList<double> list;
    list.reserve(count);
    for (int j = 0; j < count; ++j)
        list.append(double(build) + double(j % 1000) * 0.125);
    return list;
}

Case longCase(int count)
{
    return {"list of " + QByteArray::number(count) + " numbers",
        QStringLiteral("// The points\npts = [1, 2, 3];\nwidth = 20; // [10:100]\n"
                       "cube([width, len(pts) / 10000, 5]);\n"),
        [count](int i) {
            return ParamValues {{QStringLiteral("pts"), ParamValue::vector(numbers(count, i))},
                {QStringLiteral("width"), ParamValue::number(10 + i % 90)}};
        },
        [count](ScriptParameters &parameters, int i) {
            parameters.set(QStringLiteral("pts"), ParamValue::vector(numbers(count, i)));
        },
        [count](const ParamValues &values, int i) {
            const std::optional<QList<double>> list
                = values.value(QStringLiteral("pts")).asVector();
            return list && list->size() == count && list->first() == double(i)
                && values.value(QStringLiteral("width")) == ParamValue::number(10 + i % 90);
        }};
}

Case peerCase()
{
    return {"three numbers (the peer)",
        QStringLiteral("width = 20; // [10:100]\nheight = 5; // [1:60]\ndepth = 10; // [1:60]\n"
                       "cube([width, depth, height]);\n"),
        [](int i) {
            return ParamValues {{QStringLiteral("width"), ParamValue::number(10 + i % 90)},
                {QStringLiteral("height"), ParamValue::number(1 + i % 59)},
                {QStringLiteral("depth"), ParamValue::number(1 + (i / 59) % 59)}};
        },
        [](ScriptParameters &parameters, int) {
            parameters.set(QStringLiteral("height"), ParamValue::number(60));
        },
        [](const ParamValues &values, int i) {
            return values.value(QStringLiteral("width")) == ParamValue::number(10 + i % 90)
                && values.value(QStringLiteral("height")) == ParamValue::number(1 + i % 59);
        }};
}

struct Figures
{
    bool ok = true;
    QString failure;
    qint64 indexBytes = 0;
    qint64 valueBytes = 0;
    int valueFiles = 0;
    std::vector<double> saveMs;
    std::vector<double> saveStallMs;
    BenchTiming::Figure listMs;
    double openMs = 0;
    double openStallMs = 0;
    std::vector<double> restoreMs;
    std::vector<double> restoreStallMs;
    double buildMs = 0;
    double buildStallMs = 0;
    long peakKilobytes = 0;
};

Figures fail(Figures figures, const QString &why)
{
    figures.ok = false;
    figures.failure = why;
    return figures;
}

bool opened(Studio &studio, const QString &script)
{
    studio.open(script);
    return BenchLoop::spinUntil(
        [&] {
            const StudioStatus &status = studio.builds().status();
            return !studio.loadingScript() && studio.scriptModel().script() == script
                && !status.is(StudioStatus::Case::opening)
                && !status.is(StudioStatus::Case::building);
        },
        120000);
}

Figures measure(const Case &c, int builds)
{
    Figures figures;
    QTemporaryDir home;
    const QString script = home.path() + QStringLiteral("/Documents/Tolvan/Long/src/main.scad");
    QDir().mkpath(QFileInfo(script).path());
    {
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly) || file.write(c.text.toUtf8()) < 0)
            return fail(figures, QStringLiteral("cannot write the script"));
    }
    const std::unique_ptr<UserDefaults> defaults = BenchHome::defaults(home, {script});
    const StudioEnvironment environment = BenchHome::environment(home, defaults.get(), openscad);
    const RunStore store(environment.supportFolder + QStringLiteral("/runs"));
    const QString folder = store.root() + QLatin1Char('/') + RunStore::key(script);

    // The builds, each saved as a finished build is.
    {
        Studio studio(environment);
        if (!opened(studio, script))
            return fail(figures, QStringLiteral("the script did not open"));
        BuildsModel &model = studio.builds();
        MeshBuild built;
        built.mesh = std::make_shared<const BuiltMesh>(
            StlMesh::fromData(BenchFiles::tetrahedron()), std::nullopt);
        built.result.duration = 0.4;
        const QByteArray thumbnail(4000, 'p');
        for (int i = 0; i < builds; ++i) {
            const Run run = built.madeRun(script, c.values(i));
            StallProbe probe;
            probe.start();
            std::atomic<bool> done = false;
            std::optional<KeptBuild> kept;
            QString error;
            double took = 0;
            std::thread worker([&] {
                try {
                    took = BenchTiming::time([&] {
                        kept = KeptBuild::store(
                            store, run, built, thumbnail, BuildsModel::historyDefault);
                    });
                } catch (const std::exception &thrown) {
                    error = QString::fromUtf8(thrown.what());
                }
                done = true;
            });
            BenchLoop::spinUntil([&] { return done.load(); }, 600000);
            worker.join();
            if (!kept)
                return fail(figures, QStringLiteral("build %1 was not kept: %2").arg(i).arg(error));
            model.setRuns(kept->runs);
            model.setCurrentRun(run);
            model.setStatus(StudioStatus::done());
            BenchLoop::spin(2);
            figures.saveStallMs.push_back(probe.stopMs());
            figures.saveMs.push_back(took);
        }
    }
    figures.indexBytes = QFileInfo(folder + QStringLiteral("/index.json")).size();
    QDirIterator files(folder + QStringLiteral("/values"), QDir::Files);
    while (files.hasNext()) {
        files.next();
        figures.valueBytes += files.fileInfo().size();
        ++figures.valueFiles;
    }
    QList<Run> listed;
    figures.listMs = BenchTiming::measure(5, [&] { listed = store.list(script); });
    if (listed.size() != std::min(builds, BuildsModel::historyDefault))
        return fail(figures, QStringLiteral("the history lists %1 builds").arg(listed.size()));

    // A new window model opens the history, as after a restart: what this process remembers of
    // the lists is forgotten, so they are read from their files.
    StoredValue::forgetKnownValues();
    Studio studio(environment);
    {
        StallProbe probe;
        probe.start();
        QElapsedTimer wall;
        wall.start();
        if (!opened(studio, script))
            return fail(figures, QStringLiteral("the history did not open"));
        figures.openMs = double(wall.nsecsElapsed()) / 1e6;
        figures.openStallMs = probe.stopMs();
        if (studio.builds().runs().size() != listed.size() || !studio.builds().mesh())
            return fail(figures, QStringLiteral("the history opened without its builds"));
        if (!c.holds(studio.parameters().values(), builds - 1))
            return fail(figures, QStringLiteral("the newest build's values did not come back"));
    }

    // Older builds restored, each list read back from its file.
    BuildsModel &model = studio.builds();
    for (int k = 0; k < 9; ++k) {
        const int back = int((k + 1) * (model.runs().size() - 1) / 10);
        const Run run = model.runs().at(back);
        StallProbe probe;
        probe.start();
        QElapsedTimer wall;
        wall.start();
        model.restore(run);
        const bool shown = BenchLoop::spinUntil(
            [&] {
                return !studio.tasks().mesh.isRunning()
                    && !model.status().is(StudioStatus::Case::opening);
            },
            60000);
        figures.restoreMs.push_back(double(wall.nsecsElapsed()) / 1e6);
        BenchLoop::spin(2);
        figures.restoreStallMs.push_back(probe.stopMs());
        if (!shown || model.status() != StudioStatus::done()
            || !c.holds(studio.parameters().values(), builds - 1 - back))
            return fail(figures,
                QStringLiteral("build %1 back was not restored (%2)")
                    .arg(back)
                    .arg(model.status().message));
    }

    // And one more build through OpenSCAD: kept, and the history pruned to its limit.
    {
        BenchLoop::spin(500);
        const qsizetype before = store.list(script).size();
        StallProbe probe;
        probe.start();
        QElapsedTimer wall;
        wall.start();
        c.change(studio.parameters(), builds);
        model.build(false);
        const bool built = BenchLoop::spinUntil(
            [&] {
                return model.status() == StudioStatus::done() && model.currentRun()
                    && model.currentRun()->date.secsTo(QDateTime::currentDateTime()) < 60
                    && !model.runs().isEmpty() && model.runs().first().id == model.currentRun()->id;
            },
            600000);
        figures.buildMs = double(wall.nsecsElapsed()) / 1e6;
        BenchLoop::spin(600);
        figures.buildStallMs = probe.stopMs();
        const QList<Run> after = store.list(script);
        if (!built || after.isEmpty() || after.first().id != model.currentRun()->id
            || after.size() != std::min<qsizetype>(before + 1, BuildsModel::historyDefault))
            return fail(figures,
                QStringLiteral("the build through OpenSCAD was not kept (%1)")
                    .arg(model.status().message));
    }
    struct rusage usage
    {
    };
    ::getrusage(RUSAGE_SELF, &usage);
    figures.peakKilobytes = usage.ru_maxrss;
    return figures;
}

double median(std::vector<double> values)
{
    return BenchTiming::figureOf(std::move(values)).median;
}

double slowest(const std::vector<double> &values, size_t last = 0)
{
    if (values.empty())
        return 0;
    const size_t from = last == 0 || last > values.size() ? 0 : values.size() - last;
    return *std::max_element(values.begin() + qsizetype(from), values.end());
}

void print(const char *name, const Figures &f)
{
    std::printf("%s:\n", name);
    std::printf("  index.json %lld bytes; %d value files, %lld bytes\n", qint64(f.indexBytes),
        f.valueFiles, qint64(f.valueBytes));
    std::printf("  save a build (store, off the main thread): median %.1f ms, slowest of the "
                "last 50 %.1f ms, slowest %.1f ms\n",
        median(f.saveMs), slowest(f.saveMs, 50), slowest(f.saveMs));
    std::printf("  longest main-thread stall while a build is saved and shown: median %.1f ms, "
                "slowest %.1f ms\n",
        median(f.saveStallMs), slowest(f.saveStallMs));
    std::printf("  list the history (off the main thread): median %.1f ms (%.1f-%.1f)\n",
        f.listMs.median, f.listMs.fastest, f.listMs.slowest);
    std::printf("  open the history in a new window model: %.0f ms, longest stall %.1f ms\n",
        f.openMs, f.openStallMs);
    std::printf("  restore an older build: median %.1f ms, slowest %.1f ms; longest stall median "
                "%.1f ms, slowest %.1f ms\n",
        median(f.restoreMs), slowest(f.restoreMs), median(f.restoreStallMs),
        slowest(f.restoreStallMs));
    std::printf("  one more build through OpenSCAD: %.0f ms, longest stall %.1f ms\n", f.buildMs,
        f.buildStallMs);
    std::printf("  peak resident memory so far %ld MB\n", f.peakKilobytes / 1024);
}

double ratio(double ours, double peer)
{
    return ours / std::max(peer, 1e-9);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int builds = argc > 1 ? QByteArray(argv[1]).toInt() : 500;
    const int count = argc > 2 ? QByteArray(argv[2]).toInt() : 300000;

    StallProbe idle;
    idle.start();
    BenchLoop::spin(300);
    const double idleStall = idle.stopMs();

    const Case ours = longCase(count);
    const Case other = peerCase();
    const Figures peer = measure(other, builds);
    if (!peer.ok) {
        std::printf("the peer failed: %s. No ratio is printed.\n", qPrintable(peer.failure));
        return 2;
    }
    const Figures list = measure(ours, builds);
    std::printf("idle event loop, 300 ms: longest stall %.1f ms\n", idleStall);
    std::printf("%d builds each, saved through the store's save path (KeptBuild::store), the "
                "history pruned to %d:\n",
        builds, BuildsModel::historyDefault);
    print(ours.name.constData(), list);
    print(other.name.constData(), peer);
    if (!list.ok) {
        std::printf("the list of %d numbers failed: %s\n", count, qPrintable(list.failure));
        return 1;
    }
    const double indexRatio = ratio(double(list.indexBytes), double(peer.indexBytes));
    const double saveRatio = ratio(median(list.saveMs), median(peer.saveMs));
    const double saveStallRatio = ratio(slowest(list.saveStallMs), slowest(peer.saveStallMs));
    const double listRatio = ratio(list.listMs.median, peer.listMs.median);
    const double openStallRatio = ratio(list.openStallMs, peer.openStallMs);
    const double restoreRatio = ratio(median(list.restoreMs), median(peer.restoreMs));
    const double restoreStallRatio
        = ratio(slowest(list.restoreStallMs), slowest(peer.restoreStallMs));
    std::printf("ratios, list of %d numbers / three numbers:\n", count);
    std::printf("  index size %.2f\n", indexRatio);
    std::printf("  save a build (median) %.2f\n", saveRatio);
    std::printf("  longest stall of a build's save %.2f\n", saveStallRatio);
    std::printf("  list the history %.2f\n", listRatio);
    std::printf("  longest stall of opening the history %.2f\n", openStallRatio);
    std::printf("  restore an older build (median time) %.2f\n", restoreRatio);
    std::printf("  longest stall of a restore %.2f\n", restoreStallRatio);
    const auto within = [](double ours, double peer) { return ours <= std::max(2 * peer, 5.0); };
    const bool ok = indexRatio <= 2 && within(slowest(list.saveStallMs), slowest(peer.saveStallMs))
        && within(list.openStallMs, peer.openStallMs)
        && within(list.listMs.median, peer.listMs.median);
    std::printf("%s\n",
        ok ? "the index and the stalls of the long list stay within 2 times the peer's"
           : "a figure of the long list exceeds 2 times the peer's");
    return ok ? 0 : 1;
}
