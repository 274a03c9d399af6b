// An orbit drag over a large imported mesh in Tolvan's stage and in OpenSCAD's own GUI (Debian's
// /usr/bin/openscad, Qt 5): both programs started on the same script, `import("part.stl");`,
// in turns, round by round, so both meet the same load. The part is an ellipsoid that OpenSCAD
// builds at run time, once of about 100,000 triangles and once of about 1,000,000, so every turn
// of the view changes its outline; it is small enough for OpenSCAD's first view to hold it whole,
// as Tolvan's framing does.
//
// Each start is watched from outside, as an X client on an Xvfb of the benchmark's own
// (1920x1080, no window manager), with software OpenGL for both (LIBGL_ALWAYS_SOFTWARE=1, Mesa's
// llvmpipe) and each in a fresh home with its window of 1280x800 as it first comes. Once the
// window has shown the part and stayed the same for 3 s, the pointer, moved through the X
// server's XTEST extension, presses in the middle of the 3D view, moves 2 points right every
// 10 ms for 3 s and is let go (OrbitDrag): first 150 ms after it stopped, so neither program
// throws the view on, then in a second drag while it still moves, which Tolvan's turntable
// follows with its inertia and OpenSCAD does not. Meanwhile the middle 320x320 pixels of the view
// are read back from the screen every 5 ms, the same for both, and every read that differs from
// the one before counts as a frame.
//
// Per drag: the frames shown while the button was down, the longest time without a new one while
// the pointer moved, and how long the view goes on changing after the release. The limit: Tolvan
// shows at least as many frames as OpenSCAD in both drags, median over the pairs, at both sizes. On
// a shared machine, pin the whole run to cores of its own (taskset -c 4,5 bench_orbit): the Xvfb,
// both programs and their drivers' threads then share the same two cores.
//
// Usage: bench_orbit [pairs] [--frames FOLDER]
//   --frames FOLDER  keeps each start's settled window, its view in the middle of the first drag
//                    and its view after each drag as PNGs

#include "BenchFiles.h"
#include "BenchHome.h"
#include "BenchLimit.h"
#include "FreshStart.h"
#include "OrbitDrag.h"
#include "XScreen.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <charconv>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using XScreen::Clock;

constexpr auto settled = std::chrono::milliseconds(3000);
constexpr auto settleDeadline = std::chrono::seconds(300);
constexpr auto windowDeadline = std::chrono::seconds(60);
// A text cursor's blink changes a couple of pixels wide by one line high.
constexpr std::size_t cursorPixels = 120;

struct Options
{
    int pairs = 9;
    QString frames;
};

struct Program
{
    const char *name;
    std::string path;
    // Writes the settings a returning user has into the fresh home.
    void (*seed)(const FreshStart::Home &home);
    // The middle of the 3D view in the window of 1280x800 as the program first lays it out.
    OrbitDrag::Point viewMiddle;
};

struct Part
{
    const char *name;
    const char *tag;
    // The sphere's segments: about fn² triangles.
    int fn;
    QString stl;
};

// The drags of one start.
struct Start
{
    OrbitDrag::Seen atRest;
    OrbitDrag::Seen moving;
};

// Tolvan's own settings store: a returning user.
void seedTolvan(const FreshStart::Home &home)
{
    BenchHome::defaults(home.config() + QStringLiteral("/Tolvan"), {});
}

// OpenSCAD keeps QSettings in $XDG_CONFIG_HOME/OpenSCAD/OpenSCAD.conf: no welcome window, and a
// window the size of Tolvan's.
void seedOpenSCAD(const FreshStart::Home &home)
{
    BenchFiles::write(home.config() + QStringLiteral("/OpenSCAD/OpenSCAD.conf"),
        "[launcher]\nshowOnStartup=false\n[window]\nsize=@Size(1280 800)\n"
        "position=@Point(0 0)\n");
}

// OpenSCAD exports the ellipsoid as a binary STL into the folder.
QString buildPart(const QTemporaryDir &folder, int fn)
{
    const QString scad = folder.filePath(QStringLiteral("part-%1.scad").arg(fn));
    const QString stl = folder.filePath(QStringLiteral("part-%1.stl").arg(fn));
    BenchFiles::write(
        scad, QStringLiteral("scale([1.5, 1, 0.75]) sphere(r = 12, $fn = %1);\n").arg(fn).toUtf8());
    QProcess openscad;
    openscad.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    openscad.start(QStringLiteral("openscad"),
        {QStringLiteral("-o"), stl, QStringLiteral("--export-format"), QStringLiteral("binstl"),
            scad});
    BenchTiming::require(openscad.waitForFinished(-1) && openscad.exitCode() == 0,
        "OpenSCAD could not build the part of $fn = " + std::to_string(fn));
    return stl;
}

// Waits until the window, titled with the script, shows the part and then stays the same for
// 3 s; what it shows then.
XScreen::Frame settledWindow(XScreen::Screen &screen, xcb_window_t window,
    FreshStart::Process &process, const std::string &who, Clock::time_point begun)
{
    XScreen::Frame shown;
    Clock::time_point shownAt = Clock::now();
    for (;;) {
        const auto read = Clock::now();
        BenchTiming::require(read - begun < settleDeadline,
            who + "'s window did not settle within " + std::to_string(settleDeadline.count())
                + " s");
        const std::optional<XScreen::Frame> frame = screen.grab(window);
        BenchTiming::require(
            frame.has_value() && process.alive(), who + " closed its window while it started");
        const std::size_t changed
            = shown.pixels.empty() ? frame->pixels.size() : frame->differences(shown);
        if (!frame->painted() || changed > cursorPixels) {
            shown = *frame;
            shownAt = read;
        } else if (read - shownAt >= settled
            && screen.title(window).find("part.scad") != std::string::npos) {
            return shown;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

Start startOnce(XScreen::Screen &screen, const Program &program, const Part &part, int round,
    const Options &options)
{
    const FreshStart::Home home;
    program.seed(home);
    const QString script = home.home() + QStringLiteral("/Models/part.scad");
    BenchFiles::write(script, "import(\"" + part.stl.toUtf8() + "\");\n");
    const std::string who = std::string(program.name) + " (" + part.name + ", round "
        + std::to_string(round + 1) + ")";

    screen.forget();
    const auto begun = Clock::now();
    FreshStart::Process process(
        {program.path, script.toStdString()}, home.environment(screen.name()));
    const auto window
        = screen.mappedBy(process.pid(), begun + windowDeadline, [&] { return process.alive(); });
    if (!window && !process.alive())
        BenchTiming::fail(who + " " + process.howEnded() + " before it showed a window");
    BenchTiming::require(bool(window), who + " showed no window");
    const XScreen::Frame ready = settledWindow(screen, *window, process, who, begun);
    BenchTiming::require(ready.width == 1280 && ready.height == 800,
        who + "'s window is " + std::to_string(ready.width) + "x" + std::to_string(ready.height)
            + ", not the 1280x800 the benchmark knows its 3D view in");
    Start start;
    start.atRest = OrbitDrag::drag(screen, *window, program.viewMiddle, false, who);
    start.moving = OrbitDrag::drag(screen, *window, program.viewMiddle, true, who);
    if (!options.frames.isEmpty()) {
        const QString stem = options.frames
            + QStringLiteral("/%1-%2-%3-")
                  .arg(QLatin1String(program.name), QLatin1String(part.tag))
                  .arg(round + 1);
        XScreen::keep(ready, stem + QStringLiteral("settled.png"));
        XScreen::keep(start.atRest.middle, stem + QStringLiteral("dragging.png"));
        XScreen::keep(start.atRest.last, stem + QStringLiteral("let-go-at-rest.png"));
        XScreen::keep(start.moving.last, stem + QStringLiteral("let-go-moving.png"));
    }
    process.stop();
    return start;
}

std::vector<double> column(
    const std::vector<Start> &starts, OrbitDrag::Seen Start::*drag, double OrbitDrag::Seen::*value)
{
    std::vector<double> values;
    for (const Start &start : starts)
        values.push_back(start.*drag.*value);
    return values;
}

// One line of a figure, Tolvan's beside OpenSCAD's, min / median / max over the pairs. With
// `atLeast`, Tolvan's median must be at least OpenSCAD's; false when it is not.
bool printFigure(const char *part, const char *what, const char *unit,
    const std::vector<double> &ours, const std::vector<double> &peer, bool atLeast)
{
    const BenchTiming::Figure a = BenchTiming::figureOf(ours);
    const BenchTiming::Figure b = BenchTiming::figureOf(peer);
    const bool met = !atLeast || a.median >= b.median;
    std::printf("%-18s %-34s Tolvan %.0f/%.0f/%.0f %s   OpenSCAD %.0f/%.0f/%.0f %s   ratio %.2f"
                "   %s\n",
        part, what, a.fastest, a.median, a.slowest, unit, b.fastest, b.median, b.slowest, unit,
        b.median > 0 ? a.median / b.median : 0.0,
        atLeast ? (met ? "limit at least 1.00: met" : "limit at least 1.00: missed") : "no limit");
    return met;
}

Options parse(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--frames" && i + 1 < argc) {
            options.frames = QString::fromLocal8Bit(argv[++i]);
            QDir().mkpath(options.frames);
        } else if (std::from_chars(
                       argument.data(), argument.data() + argument.size(), options.pairs)
                       .ec
                != std::errc()
            || options.pairs < 1) {
            BenchTiming::fail("Usage: bench_orbit [pairs] [--frames FOLDER]");
        }
    }
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parse(argc, argv);
    // Tolvan's stage lies between the library and the inspector, above the history strip;
    // OpenSCAD's 3D view between its editor and customizer, above its console.
    const Program ours {"Tolvan", TOLVAN_APP, seedTolvan, {570, 364}};
    const Program peer {"OpenSCAD", "/usr/bin/openscad", seedOpenSCAD, {661, 246}};
    for (const Program *program : {&ours, &peer})
        BenchTiming::require(access(program->path.c_str(), X_OK) == 0,
            std::string(program->name) + " is not at " + program->path);

    QTemporaryDir meshes;
    BenchTiming::require(meshes.isValid(), "The benchmark could not make a folder for its parts");
    std::printf("building the parts in OpenSCAD ...\n");
    std::fflush(stdout);
    std::vector<Part> parts {
        {"100,000 triangles", "100k", 316, {}}, {"1,000,000 triangles", "1m", 1000, {}}};
    for (Part &part : parts)
        part.stl = buildPart(meshes, part.fn);
    XScreen::Screen screen;
    std::printf("orbit drags on Xvfb %s, %d pairs a part, in turns: Tolvan %s, OpenSCAD %s; a "
                "figure is min/median/max over the pairs\n",
        screen.name().c_str(), options.pairs, ours.path.c_str(), peer.path.c_str());
    bool met = true;
    for (const Part &part : parts) {
        std::vector<Start> oursStarts;
        std::vector<Start> peerStarts;
        for (int round = 0; round < options.pairs; ++round) {
            oursStarts.push_back(startOnce(screen, ours, part, round, options));
            peerStarts.push_back(startOnce(screen, peer, part, round, options));
        }
        using Seen = OrbitDrag::Seen;
        for (const auto &[drag, how] : {std::pair {&Start::atRest, "let go at rest"},
                 std::pair {&Start::moving, "let go moving"}}) {
            const std::string frames = std::string("frames in 3 s, ") + how;
            const std::string gap = std::string("longest gap, ") + how;
            const std::string after = std::string("changing after release, ") + how;
            met &= printFigure(part.name, frames.c_str(), "",
                column(oursStarts, drag, &Seen::frames), column(peerStarts, drag, &Seen::frames),
                true);
            printFigure(part.name, gap.c_str(), "ms", column(oursStarts, drag, &Seen::longestGapMs),
                column(peerStarts, drag, &Seen::longestGapMs), false);
            printFigure(part.name, after.c_str(), "ms",
                column(oursStarts, drag, &Seen::afterReleaseMs),
                column(peerStarts, drag, &Seen::afterReleaseMs), false);
        }
        std::fflush(stdout);
    }
    std::printf("frames: %s\n", BenchLimit::verdict(met));
    return met ? 0 : 1;
}
