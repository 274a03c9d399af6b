// Typing into scripts of 1,000, 10,000 and 50,000 lines in the script pane (colours, folds, the
// window model's checks and the ruler included) against typing into a bare QPlainTextEdit
// holding the same text and shown as the text view shows it (unwrapped, in the same font), at a
// fast pace and at a slow one, as the longest stall of the main thread (the gap it held, see
// StallProbe; the gap on the wall clock printed beside it); beside it the time each
// key's own event takes, whose difference from the bare editor's is the pane's own work per key,
// which must stay as it is in the shortest script however long the script grows.
// Then opening a 2 MiB script in the text view against a bare QPlainTextEdit::setPlainText of
// the same text. Then, on the whole window, showing the pane with a line of 500,000 numbers and
// typing inside that line, beside a bare QPlainTextEdit given the same text (see LongLineRound;
// each round a process of its own). Each figure is the median of rounds that take turns with the
// peer's; a stall, a key's own work or an opening over its limit prints "missed" and the program
// exits with 1. Run with QT_QPA_PLATFORM=offscreen or under xvfb-run.
// Usage: bench_editor [--long-lines]  (the long-line cases alone)

#include "App/Editor/ScriptPane.h"
#include "App/Editor/ScriptTextView.h"
#include "App/Editor/SourceFont.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/Studio.h"
#include "App/Theme/BundledFont.h"
#include "App/Window/WindowJoins.h"
#include "BenchHome.h"
#include "BenchLimit.h"
#include "BenchTiming.h"
#include "LongLineRound.h"
#include "StallProbe.h"
#include "WindowRound.h"

#include "WexaCore/Support/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

QString longScript(qsizetype atLeast)
{
    QString text;
    for (int n = 0; text.size() < atLeast; ++n) {
        text += QStringLiteral("// Part %1 of the frame\nmodule part_%1(size = %1) {\n"
                               "    translate([%1, 0, 0]) cube([size, 2.5, \"x\" == \"y\" ? 1 : "
                               "3]);\n}\n")
                    .arg(n);
    }
    return text;
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Rounds of each figure; ours and the peer's take turns, so both see the same spells of a busy
// machine. A round's longest stall depends on where in the probe's 2 ms tick its worst key
// happens to land, so the median is taken over seven rounds rather than five.
constexpr int rounds = 7;
// Our stall may be at most this many times the bare editor's.
constexpr double typingLimit = 1.3;
// The pane's own work per key (its key time less the bare editor's, in the same round) may grow
// by at most this much from the shortest script to a longer one, in milliseconds: a keystroke
// must not cost more for the lines it does not touch.
constexpr double ownWorkGrowthLimitMs = 0.1;

// How a round types: the pause between two keys and how many keys it types.
struct Pace
{
    int keyMs = 0;
    int keys = 0;
};
// Fast typing, where the pauses the pane waits for never come, and slow typing, where each key
// is followed by the work that waits for a pause.
constexpr Pace paces[] = {{25, 60}, {150, 20}};
struct Length
{
    int lines = 0;
    const char *name = "";
};
constexpr Length lengths[] = {{1000, "1,000"}, {10000, "10,000"}, {50000, "50,000"}};

// What one round of typing measured, in milliseconds.
struct Typed
{
    // The longest gap the main thread held, and the longest on the wall clock.
    double stall = 0;
    double wallStall = 0;
    // The median time a key's own event took to handle.
    double perKey = 0;
};

// Modules of three lines each, at least `lines` lines in all.
QString scriptOfLines(int lines)
{
    QString text;
    for (int n = 0; 3 * n < lines; ++n)
        text += QStringLiteral("module part_%1() {\n    cube([%1, 2, 3]); // side\n}\n").arg(n);
    return text;
}

// Types characters one by one at the pace into the middle of the editor's text, then lets the
// work they started (recolouring, checks) run until `settled` says it is done.
Typed typeInto(QPlainTextEdit &editor, const Pace &pace, const std::function<bool()> &settled)
{
    QTextCursor cursor(editor.document()->findBlockByNumber(editor.document()->blockCount() / 2));
    editor.setTextCursor(cursor);
    wait(200);
    std::vector<double> keys;
    StallProbe probe;
    probe.start();
    for (int n = 0; n < pace.keys; ++n) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        keys.push_back(
            BenchTiming::time([&] { QCoreApplication::sendEvent(editor.viewport(), &press); }));
        wait(pace.keyMs);
    }
    wait(1200);
    for (int n = 0; n < 400 && !settled(); ++n)
        wait(25);
    BenchTiming::require(settled(), "The work started by typing did not end");
    const double wallStall = probe.stopMs();
    return {probe.heldMs(), wallStall, BenchTiming::figureOf(std::move(keys)).median};
}

// Every stall while the pane shows the long line, or while typing in it, stays under this.
constexpr double longLineStallLimitMs = 50;
// A key inside the long line may take at most this many times a key in a short line of it.
constexpr double longKeyLimit = 1.5;
constexpr int longLineRounds = 5;

void printFigure(const char *what, const std::vector<double> &ours, const char *peerName,
    const std::vector<double> &peer)
{
    BenchTiming::printPair(
        what, "window", BenchTiming::figureOf(ours), peerName, BenchTiming::figureOf(peer));
}

// The long-line cases, each round a process of its own in a fresh home; true when their limits
// are met.
bool longLines(const QString &program)
{
    std::vector<std::vector<double>> all(LongLineRound::firstKey);
    std::vector<double> longKeys;
    std::vector<double> shortKeys;
    std::vector<double> bareKeys;
    for (int round = 0; round < longLineRounds; ++round) {
        const std::vector<double> fields = WindowRound::run(program,
            {QStringLiteral("--long-line-round"),
                round % 2 == 1 ? QStringLiteral("bare-first") : QStringLiteral("pane-first")},
            LongLineRound::fields);
        for (size_t field = 0; field < all.size(); ++field)
            all[field].push_back(fields[field]);
        const auto keys = fields.cbegin() + LongLineRound::firstKey;
        longKeys.insert(longKeys.end(), keys, keys + LongLineRound::keys);
        shortKeys.insert(
            shortKeys.end(), keys + LongLineRound::keys, keys + 2 * LongLineRound::keys);
        bareKeys.insert(bareKeys.end(), keys + 2 * LongLineRound::keys, fields.cend());
    }
    using F = LongLineRound::Field;
    std::printf("the whole window on a script with a line of %d numbers; %d rounds, each in a "
                "process of its own\n",
        LongLineRound::numbers, longLineRounds);
    printFigure(
        "showing the pane: to its paint", all[F::paneMs], "bare QPlainTextEdit", all[F::bareMs]);
    printFigure("showing the pane: longest stall", all[F::paneStall], "bare QPlainTextEdit",
        all[F::bareStall]);
    printFigure("  the same, held by the thread", all[F::paneStallHeld], "bare QPlainTextEdit",
        all[F::bareStallHeld]);
    printFigure("a key in the long line, to paint", longKeys, "bare QPlainTextEdit", bareKeys);
    printFigure("a key in the long line, to paint", longKeys, "in a short line", shortKeys);
    printFigure("typing in the long line: stall", all[F::longTypingStall], "bare QPlainTextEdit",
        all[F::bareTypingStall]);
    printFigure("typing in a short line: stall", all[F::shortTypingStall], "bare QPlainTextEdit",
        all[F::bareTypingStall]);
    const double showStall = BenchTiming::figureOf(all[F::paneStall]).slowest;
    const double typingStall = std::max(BenchTiming::figureOf(all[F::longTypingStall]).slowest,
        BenchTiming::figureOf(all[F::shortTypingStall]).slowest);
    const bool stallsMet = showStall < longLineStallLimitMs && typingStall < longLineStallLimitMs;
    std::printf("stall limit (every round under %.0f ms on the wall clock): showing the pane "
                "%.1f ms, typing %.1f ms at the longest: %s\n",
        longLineStallLimitMs, showStall, typingStall, BenchLimit::verdict(stallsMet));
    const double keyRatio
        = BenchTiming::figureOf(longKeys).median / BenchTiming::figureOf(shortKeys).median;
    const bool keysMet = keyRatio <= longKeyLimit;
    std::printf("key limit (a key in the long line at most %.1f times one in a short line): ratio "
                "%.2f, %s\n",
        longKeyLimit, keyRatio, BenchLimit::verdict(keysMet));
    return stallsMet && keysMet;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--long-line-round"))
        return LongLineRound::round(arguments.at(2) == QLatin1String("bare-first"));
    if (arguments.size() == 2 && arguments.at(1) == QLatin1String("--long-lines"))
        return longLines(app.applicationFilePath()) ? 0 : 1;
    BundledFont::registerFonts();
    QTemporaryDir home;
    BenchTiming::require(home.isValid(), "No temporary folder");
    // Each length is a project of its own, so the pane's header is that of a lone script.
    QStringList scripts;
    for (const Length &length : lengths) {
        const QString folder
            = home.path() + QStringLiteral("/Documents/Tolvan/Long%1/src").arg(length.lines);
        QDir().mkpath(folder);
        scripts.append(folder + QStringLiteral("/main.scad"));
        QFile out(scripts.back());
        BenchTiming::require(
            out.open(QIODevice::WriteOnly) && out.write(scriptOfLines(length.lines).toUtf8()) > 0,
            "Cannot write the long script");
    }
    const auto defaults = BenchHome::defaults(home, scripts);
    Studio studio(
        BenchHome::environment(home, defaults.get(), QStringLiteral("/usr/bin/openscad")));
    wait(500);

    ScriptPane pane(studio.scriptModel(), studio.builds(), studio.library());
    // Joined as the window joins it, so it shows the load under way.
    WindowJoins::joinSource(pane, studio);
    pane.resize(900, 600);
    pane.show();
    // Set up as the text view shows a script: unwrapped lines, so that a line typed longer moves
    // the horizontal scroll bar in both, and the same font.
    QPlainTextEdit bare;
    bare.setLineWrapMode(QPlainTextEdit::NoWrap);
    bare.setFont(SourceFont::regular());
    bare.resize(900, 600);
    bare.show();
    // The pane is settled once the window model's checks of the last edit are back.
    const auto checked = [&studio] {
        return !studio.tasks().localCheck.isRunning() && !studio.tasks().check.isRunning();
    };
    bool met = true;
    // The pane's own work per key in the shortest script, at each pace.
    std::vector<BenchTiming::Figure> shortestOwnWork;
    for (qsizetype index = 0; index < scripts.size(); ++index) {
        const QString &script = scripts[index];
        const Length &length = lengths[index];
        // The typing of the length before is dropped, so the next script opens without asking.
        studio.scriptModel().discardSourceChanges();
        studio.open(script);
        for (int n = 0; n < 200 && studio.scriptModel().script() != script; ++n)
            wait(50);
        BenchTiming::require(
            studio.scriptModel().script() == script, "The long script did not open");
        studio.scriptModel().setEditingAllowed(true);
        const QString text = scriptOfLines(length.lines);
        bare.setPlainText(text);
        wait(500);
        BenchTiming::require(studio.scriptModel().source() == text
                && pane.textView().blockCount() == bare.blockCount(),
            "The pane does not show the long script");
        qsizetype typed = 0;
        for (size_t paceIndex = 0; paceIndex < std::size(paces); ++paceIndex) {
            const Pace &pace = paces[paceIndex];
            std::vector<double> stallsOurs;
            std::vector<double> stallsBare;
            std::vector<double> wallOurs;
            std::vector<double> wallBare;
            std::vector<double> keysOurs;
            std::vector<double> keysBare;
            std::vector<double> ownWork;
            for (int round = 0; round < rounds; ++round) {
                const Typed ours = typeInto(pane.textView(), pace, checked);
                typed += pace.keys;
                BenchTiming::require(studio.scriptModel().source().size() == text.size() + typed,
                    "The pane's typing did not reach the window model");
                const Typed peer = typeInto(bare, pace, [] { return true; });
                BenchTiming::require(bare.toPlainText().size() == text.size() + typed,
                    "The bare editor's typing did not land");
                stallsOurs.push_back(ours.stall);
                stallsBare.push_back(peer.stall);
                wallOurs.push_back(ours.wallStall);
                wallBare.push_back(peer.wallStall);
                keysOurs.push_back(ours.perKey);
                keysBare.push_back(peer.perKey);
                ownWork.push_back(ours.perKey - peer.perKey);
            }
            const BenchTiming::Figure stallOurs = BenchTiming::figureOf(stallsOurs);
            const BenchTiming::Figure stallBare = BenchTiming::figureOf(stallsBare);
            const BenchTiming::Figure keyOurs = BenchTiming::figureOf(keysOurs);
            const BenchTiming::Figure keyBare = BenchTiming::figureOf(keysBare);
            const std::string what = std::string(length.name) + " lines, a key every "
                + std::to_string(pace.keyMs) + " ms";
            BenchTiming::printPair(("longest stall, " + what).c_str(), "script pane", stallOurs,
                "bare QPlainTextEdit", stallBare);
            BenchTiming::printPair(("longest stall on the wall clock, " + what).c_str(),
                "script pane", BenchTiming::figureOf(wallOurs), "bare QPlainTextEdit",
                BenchTiming::figureOf(wallBare));
            BenchTiming::printPair(("work per key, " + what).c_str(), "script pane", keyOurs,
                "bare QPlainTextEdit", keyBare);
            const bool paceMet = stallOurs.median <= typingLimit * stallBare.median;
            std::printf("typing limit, %s (%.1f times the bare editor's stall): ratio %.2f, %s\n",
                what.c_str(), typingLimit, stallOurs.median / stallBare.median,
                BenchLimit::verdict(paceMet));
            const BenchTiming::Figure own = BenchTiming::figureOf(ownWork);
            if (index == 0)
                shortestOwnWork.push_back(own);
            const BenchTiming::Figure &shortest = shortestOwnWork[paceIndex];
            const double growth = own.median - shortest.median;
            const bool flatMet = growth <= ownWorkGrowthLimitMs;
            std::printf("own work per key, %s: min/median/max %.3f/%.3f/%.3f ms; at %s lines "
                        "%.3f/%.3f/%.3f ms; %+.3f ms, ratio %.2f; limit at most %+.3f ms: %s\n",
                what.c_str(), own.fastest, own.median, own.slowest, lengths[0].name,
                shortest.fastest, shortest.median, shortest.slowest, growth,
                own.median / shortest.median, ownWorkGrowthLimitMs, BenchLimit::verdict(flatMet));
            met = met && paceMet && flatMet;
        }
    }

    const QString big = longScript(2 * 1024 * 1024);
    const qsizetype lines = big.count(QLatin1Char('\n')) + 1;
    const auto openOurs = [&big, lines] {
        ScriptTextView view;
        view.setText(big);
        BenchTiming::require(view.blockCount() == lines, "The text view lost lines");
    };
    const auto openBare = [&big, lines] {
        QPlainTextEdit view;
        view.setPlainText(big);
        BenchTiming::require(view.blockCount() == lines, "The bare editor lost lines");
    };
    std::vector<double> openedOurs;
    std::vector<double> openedBare;
    for (int round = 0; round < rounds; ++round) {
        // Which goes first alternates, so neither always finds the other's memory freed.
        if (round % 2 == 0)
            openedOurs.push_back(BenchTiming::time(openOurs));
        openedBare.push_back(BenchTiming::time(openBare));
        if (round % 2 == 1)
            openedOurs.push_back(BenchTiming::time(openOurs));
    }
    const BenchTiming::Figure opening = BenchTiming::figureOf(openedOurs);
    const BenchTiming::Figure peerOpening = BenchTiming::figureOf(openedBare);
    BenchTiming::printPair(
        "opening a 2 MiB script", "script text view", opening, "bare setPlainText", peerOpening);
    const bool openingMet = opening.median <= 1.2 * peerOpening.median;
    std::printf("opening limit (1.2 times the bare editor's): ratio %.2f, %s\n",
        opening.median / peerOpening.median, BenchLimit::verdict(openingMet));
    const bool longLinesMet = longLines(app.applicationFilePath());
    return met && openingMet && longLinesMet ? 0 : 1;
}
