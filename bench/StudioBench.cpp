// Starts the window model on a library of 1,000 projects and opens a script of 2,000 lines, and
// prints for each the longest time the main thread's event loop went without running a timer
// (a 2 ms probe): what a user would feel as a frozen window. Both the first start and a returning
// user's start must stall the main thread at most 16 ms (one frame), the open at most 50 ms. The
// idle event loop's longest gap is printed first: the floor a machine shared with other work
// sets under every figure.
// Usage: bench_studio [projects] [lines]

#include "BenchFiles.h"
#include "BenchHome.h"
#include "StallProbe.h"

#include "App/Studio/Studio.h"

#include "WexaCore/Support/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr qint64 startLimitMs = 16;
constexpr qint64 openLimitMs = 50;

QByteArray longScript(int lines)
{
    QByteArray text = "/* [Size] */\n";
    for (int i = 0; i < 40; ++i)
        text += "// Part " + QByteArray::number(i) + "\nsize_" + QByteArray::number(i) + " = "
            + QByteArray::number(i + 1) + "; // [1:100]\n";
    text += "\nmodule part(n) {\n";
    while (text.count('\n') < lines - 2)
        text += "    translate([n, " + QByteArray::number(text.size() % 97)
            + ", 0]) cube([size_1, size_2, 1]);\n";
    text += "}\npart(1);\n";
    return text;
}

// Runs the event loop until the signal arrives or the time runs out.
template <typename Model, typename Signal> bool waitFor(Model &model, Signal signal, int ms)
{
    QEventLoop loop;
    QObject::connect(&model, signal, &loop, &QEventLoop::quit);
    QTimer::singleShot(ms, &loop, [&loop] { loop.exit(1); });
    return loop.exec() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int projects = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const int lines = argc > 2 ? QByteArray(argv[2]).toInt() : 2000;

    QTemporaryDir home;
    QStringList imported;
    for (int i = 0; i < projects; ++i) {
        const QString script
            = home.path() + QStringLiteral("/Documents/Tolvan/Project %1/src/main.scad").arg(i);
        BenchFiles::write(script, "width = 10; // [1:100]\ncube(width);\n");
        imported.append(script);
    }
    const QString big = home.path() + QStringLiteral("/Documents/Tolvan/Long/src/main.scad");
    BenchFiles::write(big, longScript(lines));
    imported.append(big);

    const std::unique_ptr<UserDefaults> defaults = BenchHome::defaults(home, imported);
    const StudioEnvironment environment
        = BenchHome::environment(home, defaults.get(), QStringLiteral("/usr/bin/openscad"));

    // The first start writes every setting it finds missing and moves the earlier forms of the
    // settings, once per installation; the second is the start a returning user makes every day.
    StallProbe probe;
    QElapsedTimer wall;
    const auto start = [&](qint64 *wallMs, qint64 *stallMs) {
        probe.start();
        wall.start();
        auto started = std::make_unique<Studio>(environment);
        // A start ends with both its listing and its own end (the marks keyed by identity, the
        // last script looked for), in either order.
        bool ended = false;
        QObject::connect(started.get(), &Studio::started, [&ended] { ended = true; });
        const bool listed = waitFor(started->library(), &LibraryModel::rescanned, 10000)
            && started->library().entries().size() == projects + 1
            && (ended || waitFor(*started, &Studio::started, 10000));
        *wallMs = wall.elapsed();
        *stallMs = probe.stop();
        return listed ? std::move(started) : nullptr;
    };
    // The floor on this machine: the longest gap of the idle event loop over a like time.
    probe.start();
    {
        QEventLoop idle;
        QTimer::singleShot(300, &idle, &QEventLoop::quit);
        idle.exec();
    }
    const qint64 idleStall = probe.stop();
    qint64 firstWall = 0;
    qint64 firstStall = 0;
    const bool firstListed = start(&firstWall, &firstStall) != nullptr;
    qint64 startWall = 0;
    qint64 startStall = 0;
    auto studio = start(&startWall, &startStall);
    const bool startListed = studio != nullptr;
    const bool listed = firstListed && startListed;
    if (!studio)
        studio = std::make_unique<Studio>(environment);

    probe.start();
    wall.start();
    studio->open(big);
    const bool loaded
        = waitFor(*studio, &Studio::loadSettled, 10000) && studio->scriptModel().script() == big;
    const qint64 openWall = wall.elapsed();
    const qint64 openStall = probe.stop();

    std::printf("idle event loop, 300 ms:          longest stall %3lld ms\n", qint64(idleStall));
    std::printf("first start on %d projects: %5lld ms in all, longest stall %3lld ms%s\n",
        projects + 1, qint64(firstWall), qint64(firstStall), firstListed ? "" : " (no listing)");
    std::printf("start on %d projects:       %5lld ms in all, longest stall %3lld ms%s\n",
        projects + 1, qint64(startWall), qint64(startStall), startListed ? "" : " (no listing)");
    std::printf(
        "open %d-line script:        %5lld ms in all, longest stall %3lld ms%s (%lld params)\n",
        lines, qint64(openWall), qint64(openStall), loaded ? "" : " (not opened)",
        qint64(studio->parameters().schema().parameters.size()));
    const bool ok = listed && loaded && firstStall <= startLimitMs && startStall <= startLimitMs
        && openStall <= openLimitMs;
    std::printf(
        "%s\n", ok ? "both starts within 16 ms, open within 50 ms" : "a stall exceeds its limit");
    return ok ? 0 : 1;
}
