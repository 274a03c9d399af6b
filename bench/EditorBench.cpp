// Typing into a 10,000-line script in the script pane (colours, folds, the window model's
// checks and the ruler included) against typing into a bare QPlainTextEdit holding the same
// text and shown as the text view shows it (unwrapped, in the same font), as the longest stall
// of the main thread; then opening a 2 MiB script in the text view
// against a bare QPlainTextEdit::setPlainText of the same text. Each figure is the median of
// rounds that take turns with the peer's. Run with QT_QPA_PLATFORM=offscreen or under xvfb-run.

#include "App/Editor/ScriptPane.h"
#include "App/Editor/ScriptTextView.h"
#include "App/Editor/SourceFont.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/Studio.h"
#include "App/Theme/BundledFont.h"
#include "BenchHome.h"
#include "BenchTiming.h"
#include "StallProbe.h"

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

#include <cstdio>
#include <functional>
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
// happens to land, so the median is taken over nine rounds rather than five.
constexpr int rounds = 9;
constexpr int typedPerRound = 60;

// Types characters one by one at a steady pace into the middle of the editor's text, then lets
// the work they started (recolouring, checks) run until `settled` says it is done; returns the
// longest stall in milliseconds.
double typeInto(QPlainTextEdit &editor, const std::function<bool()> &settled)
{
    QTextCursor cursor(editor.document()->findBlockByNumber(editor.document()->blockCount() / 2));
    editor.setTextCursor(cursor);
    wait(200);
    StallProbe probe;
    probe.start();
    for (int n = 0; n < typedPerRound; ++n) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(editor.viewport(), &press);
        wait(25);
    }
    wait(1200);
    for (int n = 0; n < 400 && !settled(); ++n)
        wait(25);
    BenchTiming::require(settled(), "The work started by typing did not end");
    return probe.stopMs();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    BundledFont::registerFonts();
    QTemporaryDir home;
    BenchTiming::require(home.isValid(), "No temporary folder");
    const QString folder = home.path() + QStringLiteral("/Documents/Tolvan/Long/src");
    QDir().mkpath(folder);
    const QString script = folder + QStringLiteral("/main.scad");
    QString text;
    for (int n = 0; text.count(QLatin1Char('\n')) < 10000; ++n)
        text += QStringLiteral("module part_%1() {\n    cube([%1, 2, 3]); // side\n}\n").arg(n);
    {
        QFile out(script);
        BenchTiming::require(out.open(QIODevice::WriteOnly) && out.write(text.toUtf8()) > 0,
            "Cannot write the long script");
    }
    const auto defaults = BenchHome::defaults(home, {script});
    Studio studio(
        BenchHome::environment(home, defaults.get(), QStringLiteral("/usr/bin/openscad")));
    wait(500);
    studio.open(script);
    for (int n = 0; n < 200 && studio.scriptModel().script() != script; ++n)
        wait(50);
    BenchTiming::require(studio.scriptModel().script() == script, "The long script did not open");
    studio.scriptModel().setEditingAllowed(true);

    ScriptPane pane(studio);
    pane.resize(900, 600);
    pane.show();
    // Set up as the text view shows a script: unwrapped lines, so that a line typed longer moves
    // the horizontal scroll bar in both, and the same font.
    QPlainTextEdit bare;
    bare.setLineWrapMode(QPlainTextEdit::NoWrap);
    bare.setFont(SourceFont::regular());
    bare.resize(900, 600);
    bare.setPlainText(text);
    bare.show();
    wait(500);
    const qsizetype before = studio.scriptModel().source().size();
    // The pane is settled once the window model's checks of the last edit are back.
    const auto checked = [&studio] {
        return !studio.tasks().localCheck.isRunning() && !studio.tasks().check.isRunning();
    };
    std::vector<double> typedOurs;
    std::vector<double> typedBare;
    for (int round = 1; round <= rounds; ++round) {
        typedOurs.push_back(typeInto(pane.textView(), checked));
        BenchTiming::require(
            studio.scriptModel().source().size() == before + qsizetype(round) * typedPerRound,
            "The pane's typing did not reach the window model");
        typedBare.push_back(typeInto(bare, [] { return true; }));
        BenchTiming::require(bare.toPlainText().size() == text.size() + round * typedPerRound,
            "The bare editor's typing did not land");
    }
    const BenchTiming::Figure stallOurs = BenchTiming::figureOf(typedOurs);
    const BenchTiming::Figure stallBare = BenchTiming::figureOf(typedBare);
    BenchTiming::printPair("longest stall typing, 10,000 lines", "script pane", stallOurs,
        "bare QPlainTextEdit", stallBare);
    std::printf("typing limit (1.5 times the bare editor's stall): %s\n",
        stallOurs.median <= 1.5 * stallBare.median ? "met" : "missed");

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
    std::printf("opening limit (1.2 times the bare editor's): %s\n",
        opening.median <= 1.2 * peerOpening.median ? "met" : "missed");
    return 0;
}
