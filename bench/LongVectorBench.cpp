// Starts the whole application as main() does, in a home of its own whose library's last script
// holds a one-line vector parameter of 500,000 numbers, with the script pane hidden as the window
// first shows it, and prints the longest time the main thread's event loop went without running
// a timer (a 2 ms probe) through three phases: the start, from the window made and shown until
// the inspector shows the vector and the first build has ended; opening the script again after a
// switch to a small one; and 20 calls of the agent's tools on it as an MCP client makes them.
// Each stall must stay under 50 ms. The window's making and showing and its first frame are timed
// apart and printed beside the same on a small script, since they take the same time whatever
// the script holds.
//
// Then the script pane is shown through the window's own Source command, and the time from the
// command until the pane's text view has painted the script is held against a bare
// QPlainTextEdit given the same text (unwrapped, in the same font, the size of the pane's view):
// the pane may take at most 1.2 times as long. Both are checked to hold the script's text and to
// have laid out its long line (the text view shows a part of a line that long at a time). The
// font's glyphs are drawn once before either, and which of the two goes first alternates between
// rounds, so neither always finds caches filled by the other.
//
// Each round runs in a process of its own with a fresh home (HOME, the XDG folders) and the
// OpenSCAD on the PATH, so the figures of one round do not carry into the next.
// Usage: bench_longvector [numbers]  (QT_QPA_PLATFORM=offscreen or xvfb-run to run without a
// display)

#include "BenchFiles.h"
#include "BenchLoop.h"
#include "BenchTiming.h"
#include "StallProbe.h"
#include "WindowRound.h"

#include "App/Editor/ScriptPane.h"
#include "App/Editor/ScriptTextView.h"
#include "App/Editor/SourceFont.h"
#include "App/Inspector/InspectorView.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/Studio.h"
#include "App/Window/MainWindow.h"
#include "App/Window/TolvanApp.h"
#include "App/Window/WindowActions.h"

#include "WexaCore/Agent/ToolDispatch.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr double stallLimitMs = 50;
constexpr double shownLimit = 1.2;
constexpr int rounds = 5;
constexpr int otherNumbers = 3;

// The application of a round. It hands the main window's first expose, the window's first frame,
// to the stall probe to be measured apart: under Xvfb that frame compiles the GL compositor's
// shaders in software and takes a few hundred milliseconds whatever the script holds (the rounds
// on a small script show it), while the stalls asked of the window are the script's.
class RoundApplication : public QApplication
{
public:
    using QApplication::QApplication;

    // From now on, the window's first expose is timed apart from the probe's stalls.
    void watchFirstFrame(QWindow &window, StallProbe &probe)
    {
        m_window = &window;
        m_probe = &probe;
    }
    double firstFrameMs() const { return m_firstFrameMs; }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!m_window || receiver != m_window || event->type() != QEvent::Expose)
            return QApplication::notify(receiver, event);
        m_window = nullptr;
        bool handled = false;
        QElapsedTimer frame;
        frame.start();
        m_probe->leaveOut([&] { handled = QApplication::notify(receiver, event); });
        m_firstFrameMs = double(frame.nsecsElapsed()) / 1e6;
        return handled;
    }

private:
    QWindow *m_window = nullptr;
    StallProbe *m_probe = nullptr;
    double m_firstFrameMs = 0;
};

// The editor has laid out the long second line of the text it holds: the bare editor the whole
// line, the pane's text view the part of it that it shows.
bool holds(const QPlainTextEdit &editor)
{
    const QTextBlock line = editor.document()->findBlockByNumber(1);
    return line.isValid() && line.length() > 100 && line.layout()->lineCount() > 0;
}

// Which parts a round runs: all of them with the bare editor or the pane shown first, or only the
// start.
enum class Part { bareFirst, paneFirst, start };

// One round in this process, in the fresh home the environment names. Prints "making-ms
// first-frame-ms start-stall", then for a whole round "open-stall calls-stall pane-ms bare-ms".
int round(RoundApplication &application, int numbers, Part part)
{
    const QString library = QDir::homePath() + QStringLiteral("/Documents/Tolvan/");
    const QString vector = library + QStringLiteral("Vector/src/main.scad");
    const QString other = library + QStringLiteral("Other/src/main.scad");
    const QByteArray script = BenchFiles::vectorScript(numbers);
    BenchFiles::write(vector, script);
    BenchFiles::write(other, BenchFiles::vectorScript(otherNumbers));
    UserDefaults defaults;
    defaults.setStringList(QStringLiteral("imported"), {vector, other});
    defaults.setString(QStringLiteral("lastScript"), vector);
    // A user who has been here before: the samples were seen.
    for (const char *seen : {"samplesInstalled", "samplesImported", "samplesGrouped"})
        defaults.setBool(QString::fromLatin1(seen), true);

    TolvanApp::prepare();
    const std::unique_ptr<TolvanApp> app = TolvanApp::standard(defaults);
    StallProbe probe;
    // The window's own making and showing, and its first frame, take the same time whatever the
    // script holds; the start's stall is the rest, through the script's opening and its build.
    double makingMs = 0;
    QTimer::singleShot(0, [&] {
        QElapsedTimer making;
        making.start();
        app->start({});
        makingMs = double(making.nsecsElapsed()) / 1e6;
        application.watchFirstFrame(*app->mainWindow()->windowHandle(), probe);
        probe.start();
    });
    const auto showing = [&](const QString &path) {
        return app->mainWindow()
            && WindowRound::shows(*app->mainWindow(), app->studio(), path, QStringLiteral("x"));
    };
    BenchTiming::require(BenchLoop::spinUntil([&] { return showing(vector); }, 120000),
        "The window did not show the long script within 120 s");
    BenchLoop::spin(500);
    const double startStall = probe.stopMs();
    std::printf("%.1f %.1f %.1f", makingMs, application.firstFrameMs(), startStall);
    if (part == Part::start) {
        std::printf("\n");
        return 0;
    }
    MainWindow &window = *app->mainWindow();
    Studio &studio = app->studio();
    auto *pane = window.findChild<ScriptPane *>();
    BenchTiming::require(pane && !pane->isVisible(), "The script pane is not hidden at start");

    studio.open(other);
    BenchTiming::require(BenchLoop::spinUntil([&] { return showing(other); }, 120000),
        "The small script did not open");
    BenchLoop::spin(300);
    probe.start();
    studio.open(vector);
    BenchTiming::require(BenchLoop::spinUntil([&] { return showing(vector); }, 120000),
        "The long script did not open again");
    BenchLoop::spin(500);
    const double openStall = probe.stopMs();

    probe.start();
    for (int call = 0; call < 20; ++call) {
        const bool inspect = call % 2 == 1;
        auto calling = AgentTools::call(
            inspect ? QStringLiteral("inspect_model") : QStringLiteral("list_models"),
            QJsonObject {{QStringLiteral("path"), vector}}, &studio.host(),
            ToolCaller {ToolCaller::Kind::mcpClient});
        const QString answer = QCoro::waitFor(std::move(calling));
        BenchTiming::require(answer.contains(QLatin1String("main.scad")),
            "A tool call did not answer about the script: " + answer.left(200).toStdString());
    }
    const double callStall = probe.stopMs();
    BenchTiming::require(!pane->isVisible(), "The script pane showed during the tool calls");

    const QString text = QString::fromUtf8(script);
    ScriptTextView &view = pane->textView();
    const auto showPane = [&] {
        const double ms = WindowRound::timeToPaint(
            view, [&] { window.actions().action(WindowActions::Command::source)->trigger(); });
        BenchTiming::require(pane->isVisible() && view.text() == text && holds(view),
            "The script pane did not show the script");
        return ms;
    };
    const auto showBare = [&] {
        QPlainTextEdit bare;
        bare.setLineWrapMode(QPlainTextEdit::NoWrap);
        bare.setFont(SourceFont::regular());
        bare.resize(view.size());
        const double ms = WindowRound::timeToPaint(bare, [&] {
            bare.setPlainText(text);
            bare.show();
        });
        BenchTiming::require(
            bare.toPlainText() == text && holds(bare), "The bare editor did not show the script");
        return ms;
    };
    {
        // The source font's glyphs for the script's characters, drawn once before either is
        // timed.
        QPlainTextEdit warm;
        warm.setFont(SourceFont::regular());
        WindowRound::timeToPaint(warm, [&] {
            warm.setPlainText(text.left(200));
            warm.show();
        });
    }
    BenchLoop::spin(300);
    double bareMs = 0;
    if (part == Part::bareFirst) {
        bareMs = showBare();
        BenchLoop::spin(300);
    }
    const double paneMs = showPane();
    if (part == Part::paneFirst) {
        BenchLoop::spin(300);
        bareMs = showBare();
    }
    std::printf(" %.1f %.1f %.1f %.1f\n", openStall, callStall, paneMs, bareMs);
    return 0;
}

struct Rounds
{
    std::vector<double> makingMs, firstFrameMs, startStall, openStall, callStall, paneMs, bareMs;
};

void runRound(const QString &program, int numbers, Part part, Rounds &into)
{
    const qsizetype expected = part == Part::start ? 3 : 7;
    const std::vector<double> fields = WindowRound::run(program,
        {QStringLiteral("--round"), QString::number(numbers), QString::number(int(part))},
        expected);
    std::vector<double> *figures[] = {&into.makingMs, &into.firstFrameMs, &into.startStall,
        &into.openStall, &into.callStall, &into.paneMs, &into.bareMs};
    for (qsizetype i = 0; i < expected; ++i)
        figures[i]->push_back(fields[size_t(i)]);
}

void printBoth(
    const char *what, const std::vector<double> &vector, const std::vector<double> &small)
{
    const BenchTiming::Figure one = BenchTiming::figureOf(vector);
    const BenchTiming::Figure other = BenchTiming::figureOf(small);
    std::printf("%-34s min/median/max %.1f/%.1f/%.1f ms, on %d numbers %.1f/%.1f/%.1f ms; "
                "ratio of medians %.2f; no limit\n",
        what, one.fastest, one.median, one.slowest, otherNumbers, other.fastest, other.median,
        other.slowest, one.median / other.median);
}

void printStall(const char *what, const std::vector<double> &rounds)
{
    const BenchTiming::Figure figure = BenchTiming::figureOf(rounds);
    std::printf("%-34s min/median/max %.1f/%.1f/%.1f ms; limit under %.0f ms: %s\n", what,
        figure.fastest, figure.median, figure.slowest, stallLimitMs,
        figure.slowest < stallLimitMs ? "met" : "missed");
}

} // namespace

int main(int argc, char **argv)
{
    RoundApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--round"))
        return round(app, arguments.at(2).toInt(), Part(arguments.at(3).toInt()));
    const int numbers = arguments.size() > 1 ? arguments.at(1).toInt() : 500000;

    // The rounds on a small script, the peer of the start's first two figures, alternate with
    // the long script's.
    Rounds all;
    Rounds small;
    for (int i = 0; i < rounds; ++i) {
        runRound(app.applicationFilePath(), numbers, i % 2 == 1 ? Part::bareFirst : Part::paneFirst,
            all);
        runRound(app.applicationFilePath(), otherNumbers, Part::start, small);
    }
    std::printf("the whole window on a script with a vector of %d numbers, the script pane "
                "hidden; %d rounds\n",
        numbers, rounds);
    printBoth("making and showing the window", all.makingMs, small.makingMs);
    printBoth("the window's first frame", all.firstFrameMs, small.firstFrameMs);
    printStall("start: longest stall after that", all.startStall);
    printBoth("  the same beside a small script", all.startStall, small.startStall);
    printStall("opening again: longest stall", all.openStall);
    printStall("20 tool calls: longest stall", all.callStall);
    const BenchTiming::Figure pane = BenchTiming::figureOf(all.paneMs);
    const BenchTiming::Figure bare = BenchTiming::figureOf(all.bareMs);
    std::vector<double> ratios;
    for (size_t i = 0; i < all.paneMs.size(); ++i)
        ratios.push_back(all.paneMs[i] / all.bareMs[i]);
    const BenchTiming::Figure ratio = BenchTiming::figureOf(ratios);
    std::printf("%-34s pane min/median/max %.1f/%.1f/%.1f ms, bare QPlainTextEdit "
                "%.1f/%.1f/%.1f ms; ratio %.2f/%.2f/%.2f; limit at most %.1f: %s\n",
        "showing the script pane", pane.fastest, pane.median, pane.slowest, bare.fastest,
        bare.median, bare.slowest, ratio.fastest, ratio.median, ratio.slowest, shownLimit,
        ratio.median <= shownLimit ? "met" : "missed");
    const bool ok = BenchTiming::figureOf(all.startStall).slowest < stallLimitMs
        && BenchTiming::figureOf(all.openStall).slowest < stallLimitMs
        && BenchTiming::figureOf(all.callStall).slowest < stallLimitMs
        && ratio.median <= shownLimit;
    return ok ? 0 : 1;
}
