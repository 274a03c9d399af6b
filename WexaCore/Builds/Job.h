#pragma once

#include "WexaCore/Builds/StartFailure.h"
#include "WexaCore/Support/CancelFlag.h"
#include "WexaCore/Support/ChildProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// One child process (OpenSCAD or an installer tool) and what it printed. The child is started
// as ChildProcess starts it, tied to us in a process group of its own, with the application's
// environment made ready for an AppImage by AppImageRun, so a time-out or a cancel stops it and
// everything it started: SIGTERM to the group, then SIGKILL after a short grace. When run()
// returns, nothing of the group is left running.
//
// A job lives on the thread that awaits run() (it needs that thread's event loop), or on the pool
// thread that blocks in runHere(); it is run once.
// Destroyed while its child runs (the awaiting task was dropped), it waits for nothing: the child
// is told to stop as above and reaped later through the event loop, and run() never resumes.
class Job
{
public:
    // When an append makes the log longer than this, only its last logKeep bytes are kept.
    static constexpr qsizetype logLimit = 524'288;
    static constexpr qsizetype logKeep = 262'144;
    // Time between SIGTERM and SIGKILL.
    static constexpr int graceMs = 1500;

    Job(QString program, QStringList arguments, QString workingFolder);

    // Starts the process and waits for its end; gives the exit code, or the number of the signal
    // that ended it. `timeout` in seconds; none means no limit. Throws TaskCancelled when the
    // flag is already set (the process is then never started) and StartFailure when it cannot
    // start. A cancel during the run stops the process; run() then returns its status and
    // cancelled() tells why.
    QCoro::Task<int> run(std::optional<double> timeout, std::shared_ptr<CancelFlag> cancel);
    // The same, blocking the calling pool thread, which so outlives the child; the process is
    // then started off the main thread too, which a fork of a large window holds for
    // milliseconds.
    int runHere(double timeout, const std::shared_ptr<CancelFlag> &cancel);

    // The merged standard output and error, decoded as UTF-8 (bad sequences as U+FFFD).
    QString logText() const { return QString::fromUtf8(m_log); }
    const QByteArray &log() const { return m_log; }
    bool timedOut() const { return m_child.timedOut(); }
    bool cancelled() const { return m_child.cancelled(); }

    // Adds output to the log, cutting it back to its tail when it grows past logLimit.
    void append(const QByteArray &chunk);

private:
    QByteArray m_log;
    ChildProcess m_child;
};
