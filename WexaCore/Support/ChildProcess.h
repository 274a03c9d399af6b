#pragma once

#include "WexaCore/Support/CancelFlag.h"
#include "WexaCore/Support/GroupReaper.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

// The one way the application starts a child process, awaits it, reads what it prints and stops
// it. Linux only. The child is started directly, without a shell, with nothing on its standard
// input.
//
// A child tied to us (Tie::group) leads a session of its own, so one signal to its process group
// reaches whatever it starts in turn, and the kernel kills it when the application ends in any
// way, SIGKILL included. The kernel sends that signal when the thread that started the child
// ends, so a child is started from a thread that outlives it (the main thread, or the pool thread
// that waits for it). A stop is SIGTERM to the group, then SIGKILL after the grace. The kernel
// kills the child alone: what it started goes on under init, unless the whole group is tied
// (Tie::tree), which a watcher process of ours (GroupReaper) makes so.
//
// An object lives on the thread that awaits it (its event loop carries the process) and runs its
// child once. Destroyed while the child runs (the task awaiting it was dropped), it waits for
// nothing: a tied child is stopped as above and reaped later through the event loop, a free one
// is left to end on its own; the awaiting task never resumes.
class ChildProcess : public QObject
{
    Q_OBJECT

public:
    enum class Tie {
        // In a session of its own and tied to us, as above.
        group,
        // As group, and the whole group tied to us too: it is killed when the application ends,
        // SIGKILL included, and what is left of it once the wait for the child has ended.
        tree,
        // In our session, free to outlive us, as a program that opens something for the user.
        none,
    };

    ChildProcess(QString program, QStringList arguments, Tie tie = Tie::group);
    ~ChildProcess() override;

    void setWorkingFolder(const QString &folder);
    void setEnvironment(const QProcessEnvironment &environment);
    // Gets what the child prints on both channels, through one pipe so the two keep the order
    // they were written in, piece by piece as it arrives. Without a reader the output is dropped
    // unread.
    void setReader(std::function<void(const QByteArray &)> reader);
    // Milliseconds between SIGTERM and SIGKILL, and after SIGKILL before finish() gives up.
    void setGraceMs(int graceMs) { m_graceMs = graceMs; }

    const QString &program() const { return m_program; }

    // Starts the child and resumes once it runs or has failed to start; false then, and
    // errorString() says why. A tree child does not start without its watcher.
    QCoro::Task<bool> start();
    QString errorString() const;

    // Resumes once the started child has ended: its exit code, or the number of the signal that
    // ended it; none when it would not end even a grace after SIGKILL, and is let go. `timeout`
    // in seconds, none for no limit: past it the group is stopped and timedOut() is set. Once
    // `cancel` is set, from any thread, the group is stopped likewise and cancelled() is set.
    // Nothing of a stopped group outlives the wait.
    QCoro::Task<std::optional<int>> finish(
        std::optional<double> timeout, std::shared_ptr<CancelFlag> cancel);
    // The same two, blocking the calling thread instead, which then needs no event loop: for a
    // pool thread that waits for its child. A free child is not started this way. A blocked
    // thread hears no cancel handler, so `cancel` is looked at between short slices of the wait.
    bool startHere();
    std::optional<int> finishHere(double timeout, const std::shared_ptr<CancelFlag> &cancel = {});
    bool timedOut() const { return m_timedOut; }
    bool cancelled() const { return m_cancelled; }
    // Whether a signal ended the child rather than its own exit.
    bool endedBySignal() const { return m_endedBySignal; }

    // Starts a program on its own, free and never awaited. None when it runs, else the system's
    // reason why it cannot.
    static std::optional<QString> startDetached(const QString &program,
        const QStringList &arguments, const QString &folder,
        const QProcessEnvironment &environment);

private:
    class Turn;

    // Resumes the waiting task, later from the event loop: never from inside QProcess's own
    // signal, since the task may destroy the process as soon as it resumes.
    void wake();
    void read();
    // Sets the child going, with its output wired to the reader and its tie made.
    void launch();
    bool failedToStart() const;
    // Asks the group to stop, kills it after the grace, and gives up a grace after that.
    void stop();
    // The next of those three steps.
    void stepStop();
    // What an ended wait gives, after the output left in the pipe is read.
    std::optional<int> ended();
    // Hands the running process over to end on its own, as the class comment says.
    void letGo();

    QString m_program;
    Tie m_tie;
    std::unique_ptr<QProcess> m_process;
    // A tree child's watcher, from the start until the wait has ended.
    std::optional<GroupReaper> m_reaper;
    // Why the child was not started at all, when it was not.
    std::optional<QString> m_startFailure;
    std::function<void(const QByteArray &)> m_reader;
    std::coroutine_handle<> m_waiting;
    QTimer m_deadline;
    QTimer m_grace;
    int m_graceMs = 1500;
    qint64 m_group = 0;
    // How far a stop has gone: SIGTERM sent, SIGKILL sent, the wait given up.
    enum class Stopping { no, terminated, killed, givenUp };
    Stopping m_stopping = Stopping::no;
    bool m_timedOut = false;
    bool m_cancelled = false;
    bool m_endedBySignal = false;
};
