#include "WexaCore/Support/ChildProcess.h"

#include <QDeadlineTimer>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace {

// For QProcess::setChildProcessModifier: made in the parent, which it names; it runs in the
// child between its fork and its exec, where it calls only async-signal-safe functions. A
// watcher's pipe end, when there is one, learns the child's group before the child runs anything.
std::function<void()> ownSessionTiedToUs(int reaper)
{
    const pid_t parent = ::getpid();
    return [parent, reaper] {
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died between the fork and the prctl sends no signal any more.
        if (::getppid() != parent)
            ::_exit(127);
        if (reaper >= 0 && !GroupReaper::tell(reaper))
            ::_exit(127);
    };
}

void signalGroup(qint64 group, int signal)
{
    if (group <= 0)
        return;
    ::kill(pid_t(-group), signal);
    // Right after the fork the child may not lead its group yet.
    ::kill(pid_t(group), signal);
}

} // namespace

// Suspends the task until wake() resumes it; the task then looks again at what it waits for.
class ChildProcess::Turn
{
public:
    explicit Turn(ChildProcess *child)
        : m_child(child)
    { }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) noexcept { m_child->m_waiting = awaiting; }
    void await_resume() const noexcept { }

private:
    ChildProcess *m_child;
};

ChildProcess::ChildProcess(QString program, QStringList arguments, Tie tie)
    : m_program(std::move(program))
    , m_tie(tie)
    , m_process(std::make_unique<QProcess>())
{
    m_process->setProgram(m_program);
    m_process->setArguments(std::move(arguments));
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_deadline.setSingleShot(true);
    m_grace.setSingleShot(true);
    connect(m_process.get(), &QProcess::stateChanged, this, &ChildProcess::wake);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_process->state() == QProcess::NotRunning)
            return;
        m_timedOut = true;
        stop();
    });
    connect(&m_grace, &QTimer::timeout, this, [this] {
        stepStop();
        if (m_stopping != Stopping::givenUp)
            m_grace.start(m_graceMs);
        else
            wake();
    });
}

ChildProcess::~ChildProcess()
{
    if (m_process && m_process->state() != QProcess::NotRunning)
        letGo();
}

void ChildProcess::setWorkingFolder(const QString &folder)
{
    m_process->setWorkingDirectory(folder);
}

void ChildProcess::setEnvironment(const QProcessEnvironment &environment)
{
    m_process->setProcessEnvironment(environment);
}

void ChildProcess::setReader(std::function<void(const QByteArray &)> reader)
{
    m_reader = std::move(reader);
}

QString ChildProcess::errorString() const
{
    if (m_startFailure)
        return *m_startFailure;
    return m_process ? m_process->errorString() : QString();
}

void ChildProcess::launch()
{
    if (m_tie == Tie::tree) {
        GroupReaper::Started started = GroupReaper::start();
        if (!started.reaper) {
            m_startFailure
                = QStringLiteral("Cannot tie its processes to the application. ") + started.failure;
            return;
        }
        m_reaper = std::move(started.reaper);
    }
    if (m_tie != Tie::none)
        m_process->setChildProcessModifier(
            ownSessionTiedToUs(m_reaper ? m_reaper->writeEnd() : -1));
    if (m_reader) {
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        connect(m_process.get(), &QProcess::readyRead, this, &ChildProcess::read);
    } else {
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->setStandardErrorFile(QProcess::nullDevice());
    }
    m_process->start();
    m_group = m_process->processId();
}

bool ChildProcess::failedToStart() const
{
    return m_startFailure
        || (m_process->state() == QProcess::NotRunning
            && m_process->error() == QProcess::FailedToStart);
}

QCoro::Task<bool> ChildProcess::start()
{
    launch();
    // A program that cannot be found fails inside start() already.
    while (m_process->state() == QProcess::Starting) {
        Turn turn(this);
        co_await turn;
    }
    co_return !failedToStart();
}

bool ChildProcess::startHere()
{
    launch();
    if (!m_startFailure)
        m_process->waitForStarted(-1);
    return !failedToStart();
}

QCoro::Task<std::optional<int>> ChildProcess::finish(
    std::optional<double> timeout, std::shared_ptr<CancelFlag> cancel)
{
    CancelFlag::Subscription subscription;
    if (cancel) {
        QPointer<ChildProcess> guard(this);
        subscription = CancelFlag::onCancel(cancel, [guard] {
            // The flag may be set on another thread; the process is this object's thread's.
            QMetaObject::invokeMethod(guard.data(), [guard] {
                if (!guard || !guard->m_process
                    || guard->m_process->state() == QProcess::NotRunning)
                    return;
                guard->m_cancelled = true;
                guard->stop();
            });
        });
    }
    if (timeout)
        m_deadline.start(std::chrono::milliseconds(qint64(*timeout * 1000.0)));

    while (m_process->state() != QProcess::NotRunning && m_stopping != Stopping::givenUp) {
        Turn turn(this);
        co_await turn;
    }
    m_deadline.stop();
    m_grace.stop();
    subscription = {};
    co_return ended();
}

std::optional<int> ChildProcess::finishHere(
    double timeout, const std::shared_ptr<CancelFlag> &cancel)
{
    // How long a cancel may go unnoticed while the thread waits.
    constexpr qint64 cancelSliceMs = 50;
    // When the next step of a stop is due: the time-out, then each grace.
    QDeadlineTimer due(qint64(timeout * 1000.0));
    while (m_process->state() != QProcess::NotRunning && m_stopping != Stopping::givenUp) {
        const bool cancelNow = m_stopping == Stopping::no && cancel && cancel->isCancelled();
        if (cancelNow || due.hasExpired()) {
            if (cancelNow)
                m_cancelled = true;
            else if (m_stopping == Stopping::no)
                m_timedOut = true;
            stepStop();
            due.setRemainingTime(m_graceMs);
            continue;
        }
        qint64 waitMs = due.remainingTime();
        if (cancel && m_stopping == Stopping::no)
            waitMs = std::min(waitMs, cancelSliceMs);
        m_process->waitForFinished(int(waitMs));
    }
    return ended();
}

std::optional<int> ChildProcess::ended()
{
    read();
    // Members of a stopped group that outlived their leader go with it.
    if (m_stopping != Stopping::no)
        signalGroup(m_group, SIGKILL);
    if (m_process->state() != QProcess::NotRunning) {
        letGo();
        return std::nullopt;
    }
    // What the child left of its group running goes now.
    m_reaper.reset();
    m_endedBySignal = m_process->exitStatus() == QProcess::CrashExit;
    const int code = m_process->exitCode();
    return m_endedBySignal && code == 0 ? SIGKILL : code;
}

std::optional<QString> ChildProcess::startDetached(const QString &program,
    const QStringList &arguments, const QString &folder, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached())
        return std::nullopt;
    return process.errorString();
}

void ChildProcess::wake()
{
    if (!m_waiting)
        return;
    QMetaObject::invokeMethod(
        this, [awaiting = std::exchange(m_waiting, {})] { awaiting.resume(); },
        Qt::QueuedConnection);
}

void ChildProcess::read()
{
    if (m_process && m_reader)
        m_reader(m_process->readAll());
}

void ChildProcess::stop()
{
    if (m_stopping != Stopping::no)
        return;
    stepStop();
    m_grace.start(m_graceMs);
}

void ChildProcess::stepStop()
{
    switch (m_stopping) {
    case Stopping::no:
        m_stopping = Stopping::terminated;
        signalGroup(m_group, SIGTERM);
        break;
    case Stopping::terminated:
        m_stopping = Stopping::killed;
        signalGroup(m_group, SIGKILL);
        break;
    case Stopping::killed:
    case Stopping::givenUp:
        m_stopping = Stopping::givenUp;
        break;
    }
}

void ChildProcess::letGo()
{
    QProcess *process = m_process.release();
    // Nothing of ours hears of the process again, a waiting task included.
    QObject::disconnect(process, nullptr, nullptr, nullptr);
    if (m_reader)
        process->closeReadChannel(QProcess::StandardOutput);
    if (m_tie != Tie::none) {
        const qint64 group = m_group > 0 ? m_group : process->processId();
        auto *grace = new QTimer(process);
        grace->setSingleShot(true);
        QObject::connect(
            grace, &QTimer::timeout, process, [group] { signalGroup(group, SIGKILL); });
        // Members the leader left behind go with it; a tree's watcher goes with the process.
        auto reaper = std::make_shared<std::optional<GroupReaper>>(std::move(m_reaper));
        QObject::connect(process, &QProcess::finished, process, [group, reaper] {
            signalGroup(group, SIGKILL);
            reaper->reset();
        });
        signalGroup(group, SIGTERM);
        grace->start(m_graceMs);
    }
    // Destroying a running QProcess would wait for its child; this one goes once it is reaped.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
}
