#pragma once

// The long-line cases of the editor benchmark, on the whole window started as main() starts it,
// in a home of its own whose last script holds a vector of 500,000 numbers on one line (about
// 1.9 million characters, 3.9 MB as the editor holds it, under the 2 MiB a script file may be),
// the script pane hidden as the window first shows it:
//  - showing the pane through the window's Source command: the time until its text view has
//    painted the script, and the longest stall of the main thread from the command until the
//    work it started has had a second to end;
//  - keys typed inside the long line, each the time from the key until the text view has
//    painted it, beside keys typed in a short line of the same script, a key in each in turn,
//    and the longest stall from a key to the end of the pause after it;
// each beside a bare QPlainTextEdit given the same text (unwrapped, in the same font), shown and
// typed into in the same way in the same process. Which of the two shows first alternates
// between rounds.

#include "BenchFiles.h"
#include "BenchLoop.h"
#include "BenchTiming.h"
#include "StallProbe.h"
#include "WindowRound.h"

#include "App/Editor/ScriptPane.h"
#include "App/Editor/ScriptTextView.h"
#include "App/Editor/SourceFont.h"
#include "App/Window/TolvanApp.h"
#include "App/Window/WindowActions.h"

#include "WexaCore/Support/UserDefaults.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <memory>
#include <vector>

namespace LongLineRound {

constexpr int numbers = 500000;
// Keys typed in each line of ours a round, a key in the long line and one in the short line in
// turn, and in the bare editor's long line, which takes a second or more a key.
constexpr int keys = 15;
constexpr int bareKeys = 3;
constexpr int keyPauseMs = 150;
// Where the keys go: 1-based lines, and their columns, inside the part of the long line shown.
constexpr int shortLine = 2;
constexpr int shortColumn = 10;
constexpr int longLine = 3;
constexpr int longColumn = 100;

// What a round prints, in milliseconds, before the keys' times: for the pane and the bare editor,
// the time to paint, the wall clock's longest gap and the longest the main thread held (see
// StallProbe); then the longest stall around a key in each place typed into.
enum Field {
    paneMs,
    paneStall,
    paneStallHeld,
    bareMs,
    bareStall,
    bareStallHeld,
    longTypingStall,
    shortTypingStall,
    bareTypingStall,
    firstKey
};
constexpr qsizetype fields = firstKey + 2 * keys + bareKeys;

inline QByteArray script()
{
    QByteArray text = "width = 10; // [1:100]\n// a short line to type into\nx = [";
    char digits[8];
    for (int n = 0; n < numbers; ++n) {
        if (n > 0)
            text += ',';
        const auto written = std::to_chars(digits, digits + sizeof digits, n % 1000);
        text.append(digits, written.ptr - digits);
    }
    text += "];\ncube([width, len(x) > 0 ? 10 : 1, 1]);\n";
    return text;
}

// The editor's longest stall while the request and the work after it run, on the wall clock
// and held by the thread, and the time to its first paint.
struct Shown
{
    double ms = 0;
    double stall = 0;
    double held = 0;
};

template <typename Request> Shown showing(QPlainTextEdit &editor, Request request)
{
    StallProbe probe;
    probe.start();
    Shown shown;
    shown.ms = WindowRound::timeToPaint(editor, request);
    BenchLoop::spin(1000);
    shown.stall = probe.stopMs();
    shown.held = probe.heldMs();
    return shown;
}

// The keys typed at one place, each timed from the key to the editor's paint of it, and the
// longest stall of the main thread from a key to the end of the pause after it.
struct Typed
{
    std::vector<double> times;
    double stall = 0;
};

// Puts the caret at the 1-based line's column, and after a pause types one key there.
inline void typeOne(QPlainTextEdit &editor, int line, int column, Typed &into)
{
    QTextCursor at(editor.document()->findBlockByNumber(line - 1));
    at.setPosition(at.position() + column);
    editor.setTextCursor(at);
    BenchLoop::spin(keyPauseMs);
    StallProbe probe;
    probe.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    into.times.push_back(WindowRound::timeToPaint(
        editor, [&] { QCoreApplication::sendEvent(editor.viewport(), &press); }));
    BenchLoop::spin(keyPauseMs);
    into.stall = std::max(into.stall, probe.stopMs());
}

// The text with `count` ones typed at the column of the 1-based line.
inline QString typed(QString text, int line, int column, int count)
{
    qsizetype at = 0;
    for (int n = 1; n < line; ++n)
        at = text.indexOf(QLatin1Char('\n'), at) + 1;
    return text.insert(at + column, QString(count, QLatin1Char('1')));
}

// One round in this process, in the fresh home the environment names; prints its fields.
inline int round(bool bareFirst)
{
    const QString path
        = QDir::homePath() + QStringLiteral("/Documents/Tolvan/Vector/src/main.scad");
    const QByteArray bytes = script();
    BenchFiles::write(path, bytes);
    UserDefaults defaults;
    defaults.setStringList(QStringLiteral("imported"), {path});
    defaults.setString(QStringLiteral("lastScript"), path);
    // A user who has been here before: the samples were seen.
    for (const char *seen : {"samplesInstalled", "samplesImported", "samplesGrouped"})
        defaults.setBool(QString::fromLatin1(seen), true);
    TolvanApp::prepare();
    const std::unique_ptr<TolvanApp> app = TolvanApp::standard(defaults);
    QTimer::singleShot(0, [&app] { app->start({}); });
    BenchTiming::require(BenchLoop::spinUntil(
                             [&] {
                                 return app->mainWindow()
                                     && WindowRound::shows(*app->mainWindow(), app->studio(), path,
                                         QStringLiteral("x"));
                             },
                             120000),
        "The window did not show the long script within 120 s");
    BenchLoop::spin(500);
    MainWindow &window = *app->mainWindow();
    auto *pane = window.findChild<ScriptPane *>();
    BenchTiming::require(pane && !pane->isVisible(), "The script pane is not hidden at start");
    ScriptTextView &view = pane->textView();
    const QString text = QString::fromUtf8(bytes);
    {
        // The source font's glyphs, drawn once before either is timed.
        QPlainTextEdit warm;
        warm.setFont(SourceFont::regular());
        WindowRound::timeToPaint(warm, [&] {
            warm.setPlainText(text.left(200));
            warm.show();
        });
    }
    // Each bare editor lives only while it is measured: its caret's blinking repaints its long
    // line, which would hold up the window's own repaints.
    const auto makeBare = [] {
        auto bare = std::make_unique<QPlainTextEdit>();
        bare->setLineWrapMode(QPlainTextEdit::NoWrap);
        bare->setFont(SourceFont::regular());
        bare->resize(900, 300);
        return bare;
    };
    const auto showPane = [&] {
        const Shown shown = showing(
            view, [&] { window.actions().action(WindowActions::Command::source)->trigger(); });
        BenchTiming::require(
            pane->isVisible() && view.text() == text, "The script pane did not show the script");
        return shown;
    };
    const auto showBare = [&] {
        const std::unique_ptr<QPlainTextEdit> bare = makeBare();
        const Shown shown = showing(*bare, [&] {
            bare->setPlainText(text);
            bare->show();
        });
        BenchTiming::require(
            bare->toPlainText() == text, "The bare editor did not show the script");
        return shown;
    };
    const Shown first = bareFirst ? showBare() : showPane();
    BenchLoop::spin(300);
    const Shown second = bareFirst ? showPane() : showBare();
    const Shown &ours = bareFirst ? second : first;
    const Shown &peer = bareFirst ? first : second;

    // The script opens read-only; the user allows editing it, as the pane's lock badge offers.
    app->studio().scriptModel().setEditingAllowed(true);
    BenchLoop::spin(300);
    Typed longKeys;
    Typed shortKeys;
    for (int n = 0; n < keys; ++n) {
        typeOne(view, longLine, longColumn, longKeys);
        typeOne(view, shortLine, shortColumn, shortKeys);
    }
    const QString expected
        = typed(typed(text, longLine, longColumn, keys), shortLine, shortColumn, keys);
    BenchTiming::require(app->studio().scriptModel().source() == expected,
        "The keys typed in the pane did not reach the window model in their places");
    Typed peerKeys;
    {
        const std::unique_ptr<QPlainTextEdit> bare = makeBare();
        showing(*bare, [&] {
            bare->setPlainText(text);
            bare->show();
        });
        for (int n = 0; n < bareKeys; ++n)
            typeOne(*bare, longLine, longColumn, peerKeys);
        BenchTiming::require(bare->toPlainText() == typed(text, longLine, longColumn, bareKeys),
            "The keys typed in the bare editor did not land");
    }
    std::printf("%.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f", ours.ms, ours.stall, ours.held,
        peer.ms, peer.stall, peer.held, longKeys.stall, shortKeys.stall, peerKeys.stall);
    for (const Typed *place : {&longKeys, &shortKeys, &peerKeys}) {
        for (const double ms : place->times)
            std::printf(" %.2f", ms);
    }
    std::printf("\n");
    // The typing is not kept: the window closes without asking.
    app->studio().scriptModel().discardSourceChanges();
    return 0;
}

} // namespace LongLineRound
