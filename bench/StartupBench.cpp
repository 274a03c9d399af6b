// Starts Tolvan and OpenSCAD's own GUI (Debian's /usr/bin/openscad, Qt 5), alternately, 9 pairs a
// case, and prints for each program the time from just before exec to its painted main window,
// the time to its settled window, and its resident memory (VmRSS) once it has been idle for 3 s,
// with the ratio of the medians, ours over OpenSCAD's. The painted window and the memory must be
// at most OpenSCAD's (ratio <= 1.00), and with a script so must the settled window, which is the
// part drawn: a user who opens a model waits for that. The cases: started with no file, and
// started with a small script as the last command-line argument, which both take as the file to
// open (Tolvan imports it into its library and builds it in an OpenSCAD child process; OpenSCAD
// opens and previews it), once with a plate of one hole and once with a plate of two.
//
// The benchmark starts an Xvfb of its own (1920x1080, 24 bits, no window manager), so it needs
// no display and no xvfb-run. Both programs run with QT_QPA_PLATFORM=xcb and
// LIBGL_ALWAYS_SOFTWARE=1, each start in a fresh temporary home (HOME, XDG folders, runtime
// folder, TMPDIR) and without a session bus. Neither is shown its first-start greeting, so what
// is measured is the start a returning user has: OpenSCAD's settings turn its welcome dialog off
// (launcher/showOnStartup), and Tolvan's mark its sample projects as installed, imported and
// grouped.
//
// Both times are seen the same way for both programs, from outside, as an X client: the
// program's first top-level window to be mapped (by its _NET_WM_PID) is read back from the
// screen every 10 ms.
// - Painted: the first read in which the whole main window is drawn: no cell of an 8 by 8 grid
//   over it still shows the root's black, it has the many colours of a window with its panes
//   and text (Frame::painted), and its title names the program (with no file) or the script
//   (with a script). With a script it must also differ in at least 1 % of its pixels from what
//   the same program painted with no file, so a window that still shows no script while its
//   title already names it is not yet the script's. Both programs draw their whole window in
//   one frame, with every pane, and the first whole frame must already be the script's: the
//   count of starts whose first painted read showed the script is held to every start.
// - Settled: the first read of the content that then stays the same for 3 s; for Tolvan with a
//   script that includes the build, for OpenSCAD its preview. A few pixels may change meanwhile
//   (a text cursor blinking), more may not.
// The memory is read once the window has settled. Each program is then sent SIGTERM, SIGKILL
// after 5 s, with all its process group. A limit missed prints "missed" and makes the program
// exit with 1.
//
// Usage: bench_startup [pairs] [--frames FOLDER] [--trace]
//   --frames FOLDER  keeps the painted and the settled content of each start as PNGs, to look at
//                    what was measured
//   --trace          prints every change of a window's content while a start settles

#include "BenchFiles.h"
#include "BenchHome.h"
#include "BenchLimit.h"
#include "FreshStart.h"
#include "XScreen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using XScreen::Clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr auto pollInterval = std::chrono::milliseconds(10);
constexpr auto settled = std::chrono::milliseconds(3000);
constexpr auto windowDeadline = std::chrono::seconds(60);
constexpr auto settleDeadline = std::chrono::seconds(90);
// A text cursor's blink changes a couple of pixels wide by one line high; anything larger, a
// progress spinner or a model appearing, is the program still starting.
constexpr std::size_t cursorPixels = 120;

const QByteArray oneHole = "// A plate with a boss and a hole.\n"
                           "$fn = 64;\n"
                           "difference() {\n"
                           "    union() {\n"
                           "        cube([40, 30, 4], center = true);\n"
                           "        translate([0, 0, 4]) cylinder(r = 8, h = 6, center = true);\n"
                           "    }\n"
                           "    cylinder(r = 4, h = 20, center = true);\n"
                           "}\n";

const QByteArray twoHoles = "// A plate with a boss and two holes.\n"
                            "$fn = 64;\n"
                            "difference() {\n"
                            "    union() {\n"
                            "        cube([40, 30, 4], center = true);\n"
                            "        translate([0, 0, 4]) cylinder(r = 8, h = 6, center = true);\n"
                            "    }\n"
                            "    cylinder(r = 4, h = 20, center = true);\n"
                            "    translate([14, 0, 0]) cylinder(r = 3, h = 20, center = true);\n"
                            "}\n";

struct Options
{
    int pairs = 9;
    QString frames;
    bool trace = false;
};

struct Program
{
    const char *name;
    std::string path;
    // Writes the settings a returning user has into the fresh home.
    void (*seed)(const FreshStart::Home &home);
    // Fails the benchmark when the start just timed was a first start after all; none for
    // OpenSCAD, whose first start shows its welcome window, which the title check refuses.
    void (*checkReturning)(const FreshStart::Home &home, const std::string &who) = nullptr;
};

struct Case
{
    const char *name;
    // The case's part of the names of kept frames.
    const char *tag;
    // The script opened, none for the start with no file.
    const QByteArray *script;
};

struct Start
{
    double paintedMs = 0;
    double settledMs = 0;
    double residentMiB = 0;
    // What the first painted read showed.
    XScreen::Frame painted;
    // Whether the first read with the whole window drawn already showed what was asked for.
    bool paintedFirst = false;
};

// Tolvan's own settings store, written before the start where the application reads it.
void seedTolvan(const FreshStart::Home &home)
{
    BenchHome::defaults(home.config() + QStringLiteral("/Tolvan"), {});
}

// A first start installs the samples; a returning user's does not.
void checkTolvanReturning(const FreshStart::Home &home, const std::string &who)
{
    BenchTiming::require(
        !QFileInfo::exists(home.home() + QStringLiteral("/Documents/Tolvan/Samples")),
        who + " installed the samples: it did not read the settings seeded for a returning user");
}

// OpenSCAD keeps QSettings in $XDG_CONFIG_HOME/OpenSCAD/OpenSCAD.conf.
void seedOpenSCAD(const FreshStart::Home &home)
{
    BenchFiles::write(home.config() + QStringLiteral("/OpenSCAD/OpenSCAD.conf"),
        "[launcher]\nshowOnStartup=false\n");
}

// `unlike`, given with a script, is what the program's window showed painted with no file: the
// painted window must differ from it in at least 1 % of its pixels, so a window that is still
// the one with no file (its title may already name the script) is not yet the script's.
Start startOnce(XScreen::Screen &screen, const Program &program, const Case &startCase, int round,
    const Options &options, const XScreen::Frame *unlike)
{
    const FreshStart::Home home;
    program.seed(home);
    std::vector<std::string> arguments {program.path};
    const QString scriptPath = home.home() + QStringLiteral("/Models/plate.scad");
    if (startCase.script) {
        BenchFiles::write(scriptPath, *startCase.script);
        arguments.push_back(scriptPath.toStdString());
    }
    const std::string who = std::string(program.name) + " (" + startCase.name + ", start "
        + std::to_string(round + 1) + ")";

    screen.forget();
    const auto begun = Clock::now();
    FreshStart::Process process(arguments, home.environment(screen.name()));
    const auto window
        = screen.mappedBy(process.pid(), begun + windowDeadline, [&] { return process.alive(); });
    if (!window && !process.alive())
        BenchTiming::fail(who + " " + process.howEnded() + " before it showed a window");
    BenchTiming::require(bool(window),
        who + " showed no window within " + std::to_string(windowDeadline.count()) + " s");

    // The main window's title: the program's name, or once the script is open, the script's.
    const std::string expected = startCase.script ? "plate.scad" : program.name;
    std::optional<Clock::time_point> paintedAt;
    // Whether a read had the whole window drawn, whatever it showed.
    bool drawn = false;
    bool paintedFirst = false;
    XScreen::Frame painted;
    XScreen::Frame shown;
    Clock::time_point shownAt;
    for (;;) {
        const auto read = Clock::now();
        BenchTiming::require(read - begun < settleDeadline,
            who + "'s window did not settle within " + std::to_string(settleDeadline.count())
                + " s");
        const std::optional<XScreen::Frame> frame = screen.grab(*window);
        BenchTiming::require(
            frame.has_value() && process.alive(), who + " closed its window while it started");
        const bool whole = frame->painted();
        if (!paintedAt && whole
            && (!unlike || frame->differences(*unlike) >= frame->pixels.size() / 100)
            && screen.title(*window).find(expected) != std::string::npos) {
            paintedFirst = !drawn;
            paintedAt = read;
            painted = *frame;
            if (options.trace)
                std::printf(
                    "  %s: %.0f ms, painted\n", who.c_str(), Milliseconds(read - begun).count());
        }
        drawn = drawn || whole;
        const bool empty = frame->pixels.empty() || frame->blank();
        const std::size_t changed
            = shown.pixels.empty() ? frame->pixels.size() : frame->differences(shown);
        if (!empty && changed > cursorPixels) {
            if (options.trace)
                std::printf("  %s: %.0f ms, %zu pixels changed, titled \"%s\"\n", who.c_str(),
                    Milliseconds(read - begun).count(), changed, screen.title(*window).c_str());
            shown = *frame;
            shownAt = read;
        } else if (empty) {
            shown = {};
        } else if (read - shownAt >= settled) {
            BenchTiming::require(
                bool(paintedAt), who + "'s window settled without its whole main window painted");
            break;
        }
        std::this_thread::sleep_for(pollInterval);
    }

    const std::string title = screen.title(*window);
    BenchTiming::require(title.find(expected) != std::string::npos,
        who + "'s first window is titled \"" + title + "\", not its main window's \"" + expected
            + "\"");
    for (const auto &[frame, stage] : {std::pair {&painted, "painted"}, {&shown, "settled"}}) {
        BenchTiming::require(frame->width >= 640 && frame->height >= 400,
            who + "'s window is " + std::to_string(frame->width) + "x"
                + std::to_string(frame->height) + " when " + stage
                + ", too small for its main window");
        if (!options.frames.isEmpty())
            XScreen::keep(*frame,
                options.frames
                    + QStringLiteral("/%1-%2-%3-%4.png")
                          .arg(QLatin1String(program.name), QLatin1String(startCase.tag))
                          .arg(round + 1)
                          .arg(QLatin1String(stage)));
    }
    Start start {Milliseconds(*paintedAt - begun).count(), Milliseconds(shownAt - begun).count(),
        process.residentMiB(), std::move(painted), paintedFirst};
    process.stop();
    if (program.checkReturning)
        program.checkReturning(home, who);
    return start;
}

BenchTiming::Figure figure(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// `limited` says whether the figure has the limit, ours at most OpenSCAD's; one without is
// printed for information. False when the limit is missed.
bool printFigure(const char *startCase, const char *what, const char *unit,
    const std::vector<double> &ours, const std::vector<double> &peer, bool limited)
{
    const BenchTiming::Figure a = figure(ours);
    const BenchTiming::Figure b = figure(peer);
    const double ratio = a.median / b.median;
    std::printf("%-13s %-22s Tolvan %8.1f %s (%.1f to %.1f)   OpenSCAD %8.1f %s (%.1f to %.1f)   "
                "ratio %.2f   %s\n",
        startCase, what, a.median, unit, a.fastest, a.slowest, b.median, unit, b.fastest, b.slowest,
        ratio,
        !limited           ? "no limit"
            : ratio <= 1.0 ? "limit 1.00 met"
                           : "limit 1.00 missed");
    return !limited || ratio <= 1.0;
}

// How many starts showed what was asked for in their first painted read, of all; every one must.
bool printFirstFrames(
    const char *startCase, const std::vector<Start> &ours, const std::vector<Start> &peer)
{
    const auto count = [](const std::vector<Start> &starts) {
        return std::count_if(
            starts.begin(), starts.end(), [](const Start &start) { return start.paintedFirst; });
    };
    const auto oursFirst = count(ours);
    std::printf("%-13s %-22s Tolvan %zd of %zu   OpenSCAD %zd of %zu   limit every start: %s\n",
        startCase, "first frame is it", oursFirst, ours.size(), count(peer), peer.size(),
        BenchLimit::verdict(std::size_t(oursFirst) == ours.size()));
    return std::size_t(oursFirst) == ours.size();
}

Options parse(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--trace") {
            options.trace = true;
        } else if (argument == "--frames" && i + 1 < argc) {
            options.frames = QString::fromLocal8Bit(argv[++i]);
            QDir().mkpath(options.frames);
        } else if (std::from_chars(
                       argument.data(), argument.data() + argument.size(), options.pairs)
                       .ec
                != std::errc()
            || options.pairs < 1) {
            BenchTiming::fail("Usage: bench_startup [pairs] [--frames FOLDER] [--trace]");
        }
    }
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parse(argc, argv);
    const Program ours {"Tolvan", TOLVAN_APP, seedTolvan, checkTolvanReturning};
    const Program peer {"OpenSCAD", "/usr/bin/openscad", seedOpenSCAD};
    for (const Program *program : {&ours, &peer})
        BenchTiming::require(access(program->path.c_str(), X_OK) == 0,
            std::string(program->name) + " is not at " + program->path);

    XScreen::Screen screen;
    std::printf("Start-up on Xvfb %s, %d pairs a case, alternating: Tolvan %s, OpenSCAD %s\n",
        screen.name().c_str(), options.pairs, ours.path.c_str(), peer.path.c_str());
    // Each program's painted window with no file, which its window with a script must not be.
    XScreen::Frame oursWithout;
    XScreen::Frame peerWithout;
    bool met = true;
    for (const Case startCase : {Case {"no file", "nofile", nullptr},
             Case {"one hole", "onehole", &oneHole}, Case {"two holes", "twoholes", &twoHoles}}) {
        std::vector<Start> oursStarts;
        std::vector<Start> peerStarts;
        for (int round = 0; round < options.pairs; ++round) {
            oursStarts.push_back(startOnce(screen, ours, startCase, round, options,
                startCase.script ? &oursWithout : nullptr));
            peerStarts.push_back(startOnce(screen, peer, startCase, round, options,
                startCase.script ? &peerWithout : nullptr));
        }
        if (!startCase.script) {
            oursWithout = oursStarts.front().painted;
            peerWithout = peerStarts.front().painted;
        }
        const auto column = [](const std::vector<Start> &starts, double Start::*field) {
            std::vector<double> values;
            for (const Start &start : starts)
                values.push_back(start.*field);
            return values;
        };
        met &= printFigure(startCase.name, "painted window", "ms",
            column(oursStarts, &Start::paintedMs), column(peerStarts, &Start::paintedMs), true);
        if (startCase.script)
            met &= printFirstFrames(startCase.name, oursStarts, peerStarts);
        met &= printFigure(startCase.name, "settled window", "ms",
            column(oursStarts, &Start::settledMs), column(peerStarts, &Start::settledMs),
            startCase.script != nullptr);
        met &= printFigure(startCase.name, "idle resident memory", "MiB",
            column(oursStarts, &Start::residentMiB), column(peerStarts, &Start::residentMiB), true);
        std::fflush(stdout);
    }
    return met ? 0 : 1;
}
