#pragma once

// A home folder of its own for one test: a settings store, a data folder and a library the test
// writes, and the window model started over them.

#include "App/Studio/Studio.h"

#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Library/SourceKey.h"
#include "WexaCore/Scripts/IncludeCheck.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <signal.h>

namespace StudioTest {

inline const QString openscad = QStringLiteral("/usr/bin/openscad");
inline constexpr int buildWaitMs = 60000;

inline QString boxScript(int width = 20)
{
    return QStringLiteral("// Width of the box\n"
                          "width = %1; // [10:100]\n"
                          "// Show the lid\n"
                          "lid = true;\n"
                          "\n"
                          "cube([width, 10, 5]);\n")
        .arg(width);
}

// Stands for the window's dialogs: answers the unsaved-text question with `leaveAnswer` and
// every export panel with `path` (none: cancel), and keeps what was asked and offered.
class Prompts : public UserPrompts
{
public:
    LeaveAnswer leaveAnswer = LeaveAnswer::cancel;
    // "file|action" of each unsaved-text question.
    QStringList leaves;
    std::optional<QString> path;
    QList<ExportPlace> asked;
    QStringList offered;
    QStringList told;

    QCoro::Task<LeaveAnswer> leave(QString fileName, QString action) override
    {
        leaves.append(fileName + QLatin1Char('|') + action);
        co_return leaveAnswer;
    }
    QCoro::Task<std::optional<QString>> exportPlace(ExportPlace place) override
    {
        asked.append(place);
        // A copy: the task's promise moves what it returns.
        std::optional<QString> answer = path;
        co_return answer;
    }
    QCoro::Task<> offerOpen(QString file) override
    {
        offered.append(file);
        co_return;
    }
    void tell(const QString &sentence) override { told.append(sentence); }
};

class Home
{
public:
    Home()
    {
        m_defaults = std::make_unique<UserDefaults>(
            UserDefaults::standardDomain, path(QStringLiteral(".config/Tolvan")));
    }

    QString path(const QString &relative = {}) const
    {
        return relative.isEmpty() ? m_dir.path() : m_dir.path() + QLatin1Char('/') + relative;
    }

    // Where the window model is told to put dragged builds; a folder of this home unless set.
    QString dragFolder;

    UserDefaults &defaults() { return *m_defaults; }
    // What the window model's dialogs answer in this home.
    Prompts &prompts() { return m_prompts; }

    // Settings of a user who has been here before: samples seen, so a start lists only what
    // the test puts in the library.
    void skipSamples()
    {
        m_defaults->setBool(QStringLiteral("samplesInstalled"), true);
        m_defaults->setBool(QStringLiteral("samplesImported"), true);
        m_defaults->setBool(QStringLiteral("samplesGrouped"), true);
    }

    // Writes <library>/<name>/src/main.scad and returns its path.
    QString project(const QString &name, const QString &text)
    {
        const QString folder = path(QStringLiteral("Documents/Tolvan/") + name + "/src");
        QDir().mkpath(folder);
        const QString script = folder + QStringLiteral("/main.scad");
        write(script, text);
        return script;
    }

    static void write(const QString &file, const QString &text)
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
    }

    static QByteArray contents(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    StudioEnvironment environment(const QString &program = openscad)
    {
        StudioEnvironment environment;
        environment.home = path();
        environment.defaults = m_defaults.get();
        environment.supportFolder = path(QStringLiteral(".local/share/Tolvan"));
        environment.dragFolder
            = dragFolder.isEmpty() ? path(QStringLiteral("tmp/TolvanDrag")) : dragFolder;
        environment.openscad = program;
        environment.prompts = &m_prompts;
        return environment;
    }

    std::unique_ptr<Studio> start(const QString &program = openscad)
    {
        return std::make_unique<Studio>(environment(program));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    Prompts m_prompts;
};

// Waits until the running load of the script has ended.
inline bool settled(Studio &studio)
{
    if (!studio.loadingScript())
        return true;
    QSignalSpy spy(&studio, &Studio::loadSettled);
    return spy.wait(10000);
}

// Waits until start-up has ended: the last script, when listed, is then loading.
inline bool started(Studio &studio)
{
    QSignalSpy spy(&studio, &Studio::started);
    return spy.wait(10000);
}

// Opens the script and waits for the load to end.
inline bool opened(Studio &studio, const QString &script)
{
    QSignalSpy spy(&studio, &Studio::loadSettled);
    studio.open(script);
    return (spy.count() > 0 || spy.wait(10000)) && studio.scriptModel().script() == script;
}

// A shell script in the home under `name`, made executable; empty when it cannot be.
inline QString shellProgram(Home &home, const QString &name, const QString &script)
{
    const QString path = home.path(name);
    Home::write(path, QStringLiteral("#!/bin/sh\n") + script);
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    return path;
}

// An OpenSCAD that matches its arguments, between spaces, against the shell `case` arms given,
// then runs the real one.
inline QString wrappedOpenSCAD(Home &home, const QString &name, const QString &arms)
{
    return shellProgram(home, name,
        QStringLiteral("case \" $* \" in\n%1esac\nexec '%2' \"$@\"\n").arg(arms, openscad));
}

// An OpenSCAD that writes one line of arguments into `calls` for each build (a call with an
// output file other than the parse check's echo), then runs the real one.
inline QString recordingOpenSCAD(Home &home, const QString &calls)
{
    return wrappedOpenSCAD(home, QStringLiteral("recording-openscad"),
        QStringLiteral("    *\" --export-format echo \"*) ;;\n"
                       "    *\" -o \"*) echo \"$*\" >> '%1' ;;\n")
            .arg(calls));
}

// The builds the recording OpenSCAD was asked for, one line of arguments each.
inline QStringList builds(const QString &calls)
{
    return QString::fromUtf8(Home::contents(calls)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Waits until the source key holds the text, its includes and the version of the program, so
// a second request sees the key the first one stored.
inline bool keyed(
    Studio &studio, const QString &script, const QString &text, const QString &program)
{
    const QString expected = SourceKey::of(text, IncludeCheck::closure(script, text, QStringList()),
        OpenSCAD::cachedAbilities(program).version);
    return QTest::qWaitFor(
        [&] { return studio.scriptModel().sourceKey() == expected; }, buildWaitMs);
}

// Whether a process of that id still runs (a zombie of ours counts as gone).
inline bool running(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return false;
    const QByteArray stat = Home::contents(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 || stat.mid(close + 2, 1) != "Z";
}

// Waits until no task of the slot is still in its frame, a cancelled or replaced one neither:
// whatever they were going to apply has been applied by then.
inline bool ended(const TaskSlot &slot, int timeoutMs = buildWaitMs)
{
    return QTest::qWaitFor([&] { return slot.liveFrames() == 0; }, timeoutMs);
}

// Waits until a task the slot began after its generation `since` has ended, with every other
// task of the slot.
inline bool endedSince(const TaskSlot &slot, quint64 since, int timeoutMs = buildWaitMs)
{
    return QTest::qWaitFor(
        [&] { return slot.generation() > since && !slot.isRunning() && slot.liveFrames() == 0; },
        timeoutMs);
}

// Waits until the builds have left `building`.
inline bool settledBuild(Studio &studio)
{
    return QTest::qWaitFor(
        [&] { return !studio.builds().status().is(StudioStatus::Case::building); }, buildWaitMs);
}

// Opens the script and waits until the build its opening started, if any, has ended and its
// mesh is shown: a script never built opens on a first preview.
inline bool openedAndBuilt(Studio &studio, const QString &script)
{
    return opened(studio, script)
        && QTest::qWaitFor(
            [&] {
                const StudioStatus &status = studio.builds().status();
                return !status.is(StudioStatus::Case::building)
                    && !status.is(StudioStatus::Case::opening);
            },
            buildWaitMs);
}

} // namespace StudioTest
