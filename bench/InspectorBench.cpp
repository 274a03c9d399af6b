// Starts the window model with the parameter inspector shown on a library whose last script holds
// a one-line vector parameter of 500,000 numbers, so the start reopens it, makes 20 calls of the
// agent's tools on it as an MCP client does (list_models and inspect_model in turns), edits
// another parameter and then switches to a small script. Prints the longest time the main
// thread's event loop went without running a timer (a 2 ms probe) through each, and the resident
// memory after the start and after the switch, beside a peer: the same start on a script whose
// vector holds 3 numbers. The stall must stay under 50 ms whatever the vector holds. Each round
// runs in a process of its own, so the memory figures of one do not carry into the next; no
// OpenSCAD is found, so no build runs. Usage: bench_inspector [numbers]  (QT_QPA_PLATFORM=offscreen
// to run without a display)

#include "BenchFiles.h"
#include "BenchHome.h"
#include "BenchLoop.h"
#include "BenchTiming.h"
#include "StallProbe.h"

#include "App/Inspector/InspectorView.h"
#include "App/Inspector/ParamRow.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Agent/ToolDispatch.h"

#include "WexaCore/Support/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <memory>

namespace {

constexpr qint64 limitMs = 50;
constexpr int rounds = 5;
constexpr int peerNumbers = 3;

// The resident memory of this process, in MiB.
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

// The inspector shows the script's vector row.
bool shows(const InspectorView &view, const QString &script, Studio &studio)
{
    if (studio.scriptModel().script() != script)
        return false;
    const QList<ParamRow *> rows = view.findChildren<ParamRow *>();
    return std::any_of(rows.cbegin(), rows.cend(),
        [](const ParamRow *row) { return row->parameter().name == QLatin1String("x"); });
}

// One round in this process: the start on the script of `numbers`, then the switch. Prints
// "start-stall start-MiB calls-stall edit-stall switch-stall switch-MiB", or nothing when the
// inspector did not show the script.
int round(int numbers)
{
    QTemporaryDir home;
    const QString library = home.path() + QStringLiteral("/Documents/Tolvan/");
    const QString first = library + QStringLiteral("Vector/src/main.scad");
    const QString other = library + QStringLiteral("Other/src/main.scad");
    BenchFiles::write(first, BenchFiles::vectorScript(numbers));
    BenchFiles::write(other, BenchFiles::vectorScript(peerNumbers));
    const std::unique_ptr<UserDefaults> defaults = BenchHome::defaults(home, {first, other});
    defaults->setString(QStringLiteral("lastScript"), first);
    const StudioEnvironment environment
        = BenchHome::environment(home, defaults.get(), QStringLiteral("/nonexistent/openscad"));

    // A process's first window loads its fonts, icons and style once; that is no cost of a
    // start, so an inspector over a home without scripts is shown first.
    {
        QTemporaryDir empty;
        const std::unique_ptr<UserDefaults> none = BenchHome::defaults(empty, {});
        Studio warm(BenchHome::environment(empty, none.get(), QStringLiteral("/nonexistent")));
        InspectorView shown(warm.scriptModel(), warm.parameters(), warm.builds());
        shown.resize(380, 800);
        shown.show();
        BenchLoop::spin(300);
    }

    StallProbe probe;
    std::unique_ptr<Studio> studio;
    std::unique_ptr<InspectorView> view;
    probe.start();
    // Made inside the event loop, so the probe counts the making too.
    QTimer::singleShot(0, [&] {
        studio = std::make_unique<Studio>(environment);
        view = std::make_unique<InspectorView>(
            studio->scriptModel(), studio->parameters(), studio->builds());
        view->resize(380, 800);
        view->show();
    });
    const bool started
        = BenchLoop::spinUntil([&] { return view && shows(*view, first, *studio); }, 120000);
    BenchLoop::spin(500);
    const qint64 startStall = probe.stop();
    const double startMiB = residentMiB();

    // Twenty calls of the agent's tools as an MCP client makes them, on the open script.
    probe.start();
    bool answered = true;
    for (int call = 0; call < 20; ++call) {
        const bool inspect = call % 2 == 1;
        auto calling = AgentTools::call(
            inspect ? QStringLiteral("inspect_model") : QStringLiteral("list_models"),
            QJsonObject {{QStringLiteral("path"), first}}, &studio->host(),
            ToolCaller {ToolCaller::Kind::mcpClient});
        const QString answer = QCoro::waitFor(std::move(calling));
        answered = answered && answer.contains(QLatin1String("main.scad"));
    }
    const qint64 callStall = probe.stop();

    // An edit of another parameter, through the values-file write it schedules.
    probe.start();
    studio->parameters().set(QStringLiteral("width"), ParamValue::number(11), first);
    BenchLoop::spin(ScriptParameters::settingsDelayMs + 500);
    const qint64 editStall = probe.stop();

    probe.start();
    studio->open(other);
    const bool switched
        = BenchLoop::spinUntil([&] { return shows(*view, other, *studio); }, 120000);
    BenchLoop::spin(500);
    const qint64 switchStall = probe.stop();
    const double switchMiB = residentMiB();
    if (!started || !switched || !answered)
        return 1;
    std::printf("%lld %.1f %lld %lld %lld %.1f\n", qint64(startStall), startMiB, qint64(callStall),
        qint64(editStall), qint64(switchStall), switchMiB);
    return 0;
}

struct Rounds
{
    std::vector<double> startStall, startMiB, callStall, editStall, switchStall, switchMiB;
};

BenchTiming::Figure figure(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

void runRound(const QString &program, int numbers, Rounds &into)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--round"), QString::number(numbers)});
    const bool ended = child.waitForFinished(300000);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    BenchTiming::require(ended && child.exitCode() == 0 && fields.size() == 6,
        "A round on " + std::to_string(numbers)
            + " numbers did not show the script in the inspector");
    into.startStall.push_back(fields.at(0).toDouble());
    into.startMiB.push_back(fields.at(1).toDouble());
    into.callStall.push_back(fields.at(2).toDouble());
    into.editStall.push_back(fields.at(3).toDouble());
    into.switchStall.push_back(fields.at(4).toDouble());
    into.switchMiB.push_back(fields.at(5).toDouble());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--round"))
        return round(arguments.at(2).toInt());
    const int numbers = arguments.size() > 1 ? arguments.at(1).toInt() : 500000;

    // Taken in turns, so both meet the same load of a shared machine.
    Rounds ours;
    Rounds peer;
    for (int i = 0; i < rounds; ++i) {
        runRound(app.applicationFilePath(), numbers, ours);
        runRound(app.applicationFilePath(), peerNumbers, peer);
    }
    const std::string oursName = std::to_string(numbers) + " numbers";
    const std::string peerName = std::to_string(peerNumbers) + " numbers";
    std::printf(
        "start with the inspector shown, 20 tool calls, an edit, then a switch to a small script; "
        "median of %d "
        "rounds (fastest to slowest)\n",
        rounds);
    BenchTiming::printPair("start: longest stall", oursName.c_str(), figure(ours.startStall),
        peerName.c_str(), figure(peer.startStall));
    BenchTiming::printPair("start: resident memory", oursName.c_str(), figure(ours.startMiB),
        peerName.c_str(), figure(peer.startMiB), "MiB");
    BenchTiming::printPair("20 tool calls: longest stall", oursName.c_str(), figure(ours.callStall),
        peerName.c_str(), figure(peer.callStall));
    BenchTiming::printPair("edit of another value: stall", oursName.c_str(), figure(ours.editStall),
        peerName.c_str(), figure(peer.editStall));
    BenchTiming::printPair("switch: longest stall", oursName.c_str(), figure(ours.switchStall),
        peerName.c_str(), figure(peer.switchStall));
    BenchTiming::printPair("switch: resident memory", oursName.c_str(), figure(ours.switchMiB),
        peerName.c_str(), figure(peer.switchMiB), "MiB");
    const double slowest
        = std::max({figure(ours.startStall).slowest, figure(ours.callStall).slowest,
            figure(ours.editStall).slowest, figure(ours.switchStall).slowest});
    const bool ok = slowest < limitMs;
    std::printf("%s\n", ok ? "every stall stays under 50 ms" : "a stall reaches 50 ms");
    return ok ? 0 : 1;
}
