#include "WexaCore/Agent/ShellCommand.h"

#include "WexaCore/Support/ChildProcess.h"
#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/PerceivedText.h"
#include "WexaCore/Support/TaskCancelled.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <qcoro/qcoroprocess.h>

#include <chrono>
#include <cmath>
#include <coroutine>
#include <csignal>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The first outputCap bytes the command printed; whatever comes after is read and dropped.
struct Output
{
    QByteArray kept;
    bool overflowed = false;

    void append(const QByteArray &piece)
    {
        const qsizetype room = ShellCommand::outputCap - kept.size();
        if (piece.size() > room)
            overflowed = true;
        kept.append(piece.left(qMax<qsizetype>(room, 0)));
    }
};

// Resumes once the process has left the Starting state, from the event loop and never from
// inside QProcess's own signal (the task may destroy the process as soon as it resumes). QCoro's
// waitForStarted() hears only started() and would wait for ever on a start that fails.
struct StartDecided
{
    QProcess *process;

    bool await_ready() const noexcept { return process->state() != QProcess::Starting; }
    void await_suspend(std::coroutine_handle<> awaiting)
    {
        QObject::connect(
            process, &QProcess::stateChanged, process, [awaiting] { awaiting.resume(); },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    void await_resume() const noexcept { }
};

void signalGroup(qint64 group, int signal)
{
    if (group <= 0)
        return;
    ::kill(pid_t(-group), signal);
    // Right after the fork the child may not lead its group yet.
    ::kill(pid_t(group), signal);
}

// Stops the group the way a time-out does, on the process's own thread: SIGTERM now and SIGKILL
// after the grace unless the shell has ended by then.
void stopOnCancel(QPointer<QProcess> guard, qint64 group)
{
    QMetaObject::invokeMethod(guard.data(), [guard, group] {
        if (!guard || guard->state() == QProcess::NotRunning)
            return;
        signalGroup(group, SIGTERM);
        QTimer::singleShot(
            ShellCommand::graceMs, guard.data(), [group] { signalGroup(group, SIGKILL); });
    });
}

// A process that outlived SIGKILL (stuck in the kernel) is not waited for: it deletes itself
// once the event loop has reaped it, since destroying a running QProcess would block.
void letGo(std::unique_ptr<QProcess> running)
{
    QProcess *process = running.release();
    QObject::disconnect(process, nullptr, nullptr, nullptr);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

} // namespace

QString ShellCommand::shell()
{
    const QString zsh = QStringLiteral("/bin/zsh");
    return QFileInfo(zsh).isExecutable() ? zsh : QStringLiteral("/bin/sh");
}

bool ShellCommand::isSecretName(const QString &name)
{
    static const QStringList secretWords = {
        QStringLiteral("TOKEN"),
        QStringLiteral("TOKENS"),
        QStringLiteral("SECRET"),
        QStringLiteral("SECRETS"),
        QStringLiteral("PASSWORD"),
        QStringLiteral("PASSWD"),
        QStringLiteral("PASSPHRASE"),
        QStringLiteral("CREDENTIALS"),
        QStringLiteral("APIKEY"),
    };
    // A key of a kind that is secret, as opposed to a keyboard layout or a sort key.
    static const QStringList keyKinds = {
        QStringLiteral("API"),
        QStringLiteral("ACCESS"),
        QStringLiteral("PRIVATE"),
        QStringLiteral("SECRET"),
        QStringLiteral("AUTH"),
    };
    const QStringList words = name.toUpper().split(QLatin1Char('_'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (secretWords.contains(words[i]))
            return true;
        if (i > 0 && words[i] == QLatin1String("KEY") && keyKinds.contains(words[i - 1]))
            return true;
    }
    return false;
}

QProcessEnvironment ShellCommand::withoutSecrets(const QProcessEnvironment &environment)
{
    QProcessEnvironment kept = environment;
    for (const QString &name : environment.keys()) {
        if (isSecretName(name))
            kept.remove(name);
    }
    return kept;
}

QCoro::Task<ShellCommand::Result> ShellCommand::run(
    QString command, QString folder, double timeout, std::shared_ptr<CancelFlag> cancel)
{
    const QString line = command.trimmed();
    if (line.isEmpty())
        throw ModelError::refused(QStringLiteral("The command is empty."));
    const qsizetype length = PerceivedText::length(line);
    if (length > commandCap)
        throw ModelError::refused(
            QStringLiteral("That command is %1 characters. Put it in a script "
                           "in the project and run the script.")
                .arg(length));
    if (!QFileInfo(folder).isDir())
        throw ModelError::refused(
            folder + QStringLiteral(" is not a folder, so nothing can run in it."));
    if (!(timeout > 0) || !std::isfinite(timeout))
        timeout = defaultTimeout;
    if (cancel && cancel->isCancelled())
        throw TaskCancelled();

    const QString program = shell();
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments({QStringLiteral("-c"), line});
    process->setWorkingDirectory(folder);
    process->setStandardInputFile(QProcess::nullDevice());
    // One pipe for both, so the two are interleaved in the order they were written.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setProcessEnvironment(withoutSecrets(QProcessEnvironment::systemEnvironment()));
    // A session of its own makes the shell the leader of a new process group, so one signal to
    // the group reaches whatever the command started in turn; the shell ends with us.
    process->setChildProcessModifier(ChildProcess::ownSessionTiedToUs());

    auto output = std::make_shared<Output>();
    QProcess *reading = process.get();
    QObject::connect(reading, &QProcess::readyRead, reading,
        [reading, output] { output->append(reading->readAll()); });

    process->start();
    StartDecided starting {process.get()};
    co_await starting;
    if (process->state() == QProcess::NotRunning && process->error() == QProcess::FailedToStart)
        throw ModelError::refused(QStringLiteral("Could not start %1: %2")
                                      .arg(QFileInfo(program).fileName(), process->errorString()));
    const qint64 group = process->processId();
    CancelFlag::Subscription subscription;
    if (cancel) {
        QPointer<QProcess> guard(process.get());
        subscription = CancelFlag::onCancel(cancel, [guard, group] { stopOnCancel(guard, group); });
    }

    const auto limit = std::chrono::milliseconds(qint64(timeout * 1000.0));
    auto running = qCoro(*process).waitForFinished(limit);
    bool ended = co_await std::move(running);
    const bool timedOut = !ended;
    if (!ended) {
        signalGroup(group, SIGTERM);
        auto terminating = qCoro(*process).waitForFinished(std::chrono::milliseconds(graceMs));
        ended = co_await std::move(terminating);
    }
    if (!ended) {
        signalGroup(group, SIGKILL);
        auto killing = qCoro(*process).waitForFinished(std::chrono::milliseconds(graceMs));
        ended = co_await std::move(killing);
    }
    subscription = {};
    output->append(process->readAll());
    const bool cancelled = cancel && cancel->isCancelled();
    // Members of the group that outlived their leader do not outlive a stopped command.
    if (timedOut || cancelled)
        signalGroup(group, SIGKILL);
    if (cancelled) {
        if (!ended || process->state() != QProcess::NotRunning)
            letGo(std::move(process));
        throw TaskCancelled();
    }

    Result result;
    if (!ended || process->state() != QProcess::NotRunning) {
        result.status = -1;
        letGo(std::move(process));
    } else {
        result.status = process->exitCode();
        if (process->exitStatus() == QProcess::CrashExit && result.status == 0)
            result.status = SIGKILL;
    }

    result.output = QString::fromUtf8(output->kept).trimmed();
    if (output->overflowed)
        result.output += QStringLiteral("\n[stopped at %1 characters]").arg(outputCap);
    if (timedOut) {
        const QString stopped
            = QStringLiteral("Stopped after %1 seconds.").arg(qint64(std::floor(timeout)));
        result.output
            = result.output.isEmpty() ? stopped : result.output + QStringLiteral("\n\n") + stopped;
    }
    co_return result;
}
