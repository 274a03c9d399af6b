#pragma once

// What the benchmarks of the whole window share: a round run in a process of its own with a
// fresh home, so the figures of one round do not carry into the next; whether the window shows a
// script; and the time from a request until an editor has painted.

#include "BenchTiming.h"

#include "App/Inspector/ParamRow.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/Studio.h"
#include "App/Window/MainWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

namespace WindowRound {

// Runs this program again with the arguments, in a home of its own (HOME, the XDG folders) and
// the OpenSCAD on the PATH, and gives the numbers its standard output holds: `fields` of them,
// or the benchmark stops.
inline std::vector<double> run(
    const QString &program, const QStringList &arguments, qsizetype fields)
{
    QTemporaryDir home;
    BenchTiming::require(home.isValid(), "The benchmark could not make a temporary home");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const auto point = [&](const char *variable, const QString &relative) {
        const QString folder = home.path() + QLatin1Char('/') + relative;
        QDir().mkpath(folder);
        environment.insert(QString::fromLatin1(variable), folder);
    };
    point("HOME", {});
    point("XDG_CONFIG_HOME", QStringLiteral(".config"));
    point("XDG_DATA_HOME", QStringLiteral(".local/share"));
    point("XDG_CACHE_HOME", QStringLiteral(".cache"));
    point("XDG_STATE_HOME", QStringLiteral(".local/state"));
    point("XDG_RUNTIME_DIR", QStringLiteral(".runtime"));
    point("XDG_DOCUMENTS_DIR", QStringLiteral("Documents"));
    QFile::setPermissions(home.path() + QStringLiteral("/.runtime"),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, arguments);
    const bool ended = child.waitForFinished(600000);
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    BenchTiming::require(ended && child.exitCode() == 0 && words.size() == fields,
        "A round (" + arguments.join(QLatin1Char(' ')).toStdString() + ") did not end");
    std::vector<double> figures;
    for (const QByteArray &word : words)
        figures.push_back(word.toDouble());
    return figures;
}

// The window shows the script with the named parameter in its inspector, and no build or load
// is under way.
inline bool shows(MainWindow &window, Studio &studio, const QString &script, const QString &name)
{
    if (studio.scriptModel().script() != script || studio.loadingScript())
        return false;
    const StudioStatus &status = studio.builds().status();
    if (status.is(StudioStatus::Case::building) || status.is(StudioStatus::Case::opening))
        return false;
    const QList<ParamRow *> rows = window.findChildren<ParamRow *>();
    return std::any_of(rows.cbegin(), rows.cend(),
        [&name](const ParamRow *row) { return row->isVisible() && row->parameter().name == name; });
}

// Counts the paints of a widget's viewport.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget &viewport) { viewport.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// In milliseconds, from the request to the end of the first paint of the editor's viewport
// after it; the event loop is spun without a pause, so the paint is seen as soon as it ends.
template <typename Request> double timeToPaint(QPlainTextEdit &editor, Request request)
{
    PaintWatch watch(*editor.viewport());
    QElapsedTimer clock;
    clock.start();
    request();
    while (watch.paints == 0 && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    BenchTiming::require(watch.paints > 0, "An editor was not painted within 120 s");
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace WindowRound
