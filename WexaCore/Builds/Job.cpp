#include "WexaCore/Builds/Job.h"

#include "WexaCore/Builds/AppImageRun.h"
#include "WexaCore/Support/ChildProcess.h"
#include "WexaCore/Support/TaskCancelled.h"

#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorosignal.h>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

void signalGroup(qint64 group, int signal)
{
    if (group <= 0)
        return;
    ::kill(pid_t(-group), signal);
    // Right after the fork the child may not lead its group yet.
    ::kill(pid_t(group), signal);
}

// Lets a running child go without waiting for it: the group is asked to stop and killed after
// the grace, and the process object deletes itself once the event loop has reaped the child, so
// no zombie is left behind and the caller's thread never blocks (a QProcess destroyed while its
// child runs would wait for it).
void letGo(QProcess *process, qint64 group)
{
    // Nothing that belonged to the job hears of the process again, a waiting run() included.
    QObject::disconnect(process, nullptr, nullptr, nullptr);
    process->closeReadChannel(QProcess::StandardOutput);
    auto *grace = new QTimer(process);
    grace->setSingleShot(true);
    QObject::connect(grace, &QTimer::timeout, process, [group] { signalGroup(group, SIGKILL); });
    QObject::connect(process, &QProcess::finished, process, [process, group] {
        // Members the leader left behind go with it.
        signalGroup(group, SIGKILL);
        process->deleteLater();
    });
    signalGroup(group, SIGTERM);
    grace->start(Job::graceMs);
}

} // namespace

Job::Job(QString program, QStringList arguments, QString workingFolder)
    : m_process(std::make_unique<QProcess>())
{
    // An AppImage on a machine without FUSE would fail before it starts its program.
    m_process->setProcessEnvironment(AppImageRun::environment(program));
    m_process->setProgram(std::move(program));
    m_process->setArguments(std::move(arguments));
    m_process->setWorkingDirectory(std::move(workingFolder));
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardInputFile(QProcess::nullDevice());
    // A session of its own makes the child the leader of a new process group, so one signal to
    // the group reaches whatever it starts in turn; and no build outlives the application.
    m_process->setChildProcessModifier(ChildProcess::ownSessionTiedToUs());
    m_deadline.setSingleShot(true);
    m_grace.setSingleShot(true);
    connect(m_process.get(), &QProcess::started, this, &Job::startDecided);
    connect(m_process.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Q_EMIT startDecided();
    });
    connect(m_process.get(), &QProcess::readyRead, this, [this] { append(m_process->readAll()); });
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_process->state() == QProcess::NotRunning)
            return;
        m_timedOut = true;
        stopGroup();
    });
    connect(&m_grace, &QTimer::timeout, this, [this] { signalGroup(m_group, SIGKILL); });
}

Job::~Job()
{
    if (m_process->state() == QProcess::NotRunning)
        return;
    const qint64 group = m_group > 0 ? m_group : m_process->processId();
    letGo(m_process.release(), group);
}

void Job::append(const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return;
    m_log.append(chunk);
    if (m_log.size() > logLimit)
        m_log = m_log.right(logKeep);
}

void Job::stopGroup()
{
    if (m_stopping)
        return;
    m_stopping = true;
    signalGroup(m_group, SIGTERM);
    m_grace.start(graceMs);
}

QCoro::Task<int> Job::run(std::optional<double> timeout, std::shared_ptr<CancelFlag> cancel)
{
    if (cancel && cancel->isCancelled())
        throw TaskCancelled();

    CancelFlag::Subscription subscription;
    if (cancel) {
        QPointer<Job> guard(this);
        subscription = CancelFlag::onCancel(cancel, [guard] {
            // The flag may be set on another thread; the process is this job's thread's.
            QMetaObject::invokeMethod(guard.data(), [guard] {
                if (!guard || guard->m_process->state() == QProcess::NotRunning)
                    return;
                guard->m_cancelled = true;
                guard->stopGroup();
            });
        });
    }

    m_process->start();
    m_group = m_process->processId();
    // A program that cannot be found fails inside start() already.
    bool started = m_process->state() == QProcess::Running;
    if (m_process->state() == QProcess::Starting) {
        // QCoro's waitForStarted() listens for started() only and would wait for ever on a
        // program that fails to start, so wait for whichever comes first.
        auto deciding = qCoro(this, &Job::startDecided);
        co_await std::move(deciding);
        started = m_process->state() == QProcess::Running;
    }
    if (!started) {
        append(m_process->readAll());
        m_group = 0;
        throw StartFailure(m_process->program(), m_process->errorString());
    }
    m_group = m_process->processId();
    if (cancel && cancel->isCancelled()) {
        m_cancelled = true;
        stopGroup();
    }
    if (timeout)
        m_deadline.start(std::chrono::milliseconds(qint64(*timeout * 1000.0)));

    if (m_process->state() != QProcess::NotRunning) {
        auto finishing = qCoro(*m_process).waitForFinished(-1);
        co_await std::move(finishing);
    }
    append(m_process->readAll());
    m_deadline.stop();
    m_grace.stop();
    // A child that left the group's other members behind does not outlive the job.
    if (m_stopping)
        signalGroup(m_group, SIGKILL);
    m_group = 0;

    if (m_process->exitStatus() == QProcess::CrashExit)
        co_return m_process->exitCode() != 0 ? m_process->exitCode() : SIGKILL;
    co_return m_process->exitCode();
}
