#include "XdgOpen.h"

#include "LaunchEnvironment.h"
#include "LaunchError.h"
#include "Launcher.h"

#include <QDir>
#include <QProcess>

#include <qcoro/qcoroprocess.h>

#include <memory>

namespace {

// Long enough for a loaded machine to start a shell script.
constexpr int startMs = 5000;

// What xdg-open's exit status says, as xdg-utils documents it.
QString reason(int status)
{
    switch (status) {
    case 2:
        return QStringLiteral("It does not exist.");
    case 3:
        return QStringLiteral("No application on this system opens it.");
    case 4:
        return QStringLiteral("The application that opens it did not start.");
    default:
        return QStringLiteral("xdg-open ended with status %1.").arg(status);
    }
}

} // namespace

namespace XdgOpen {

QCoro::Task<> open(QUrl url)
{
    const QString target
        = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    const auto cannot = [&target](const QString &why) {
        return LaunchError(QStringLiteral("Cannot open “%1”. %2").arg(target, why));
    };
    QString program;
    try {
        program = Launcher::program(QStringLiteral("xdg-open"), QStringLiteral("xdg-open"));
    } catch (const LaunchError &) {
        throw cannot(QStringLiteral("xdg-open is not installed: it comes with xdg-utils."));
    }
    // Held by this frame only: the frame ends once the process has, so the process is never
    // destroyed, and so never stopped, while xdg-open or the application in its place runs.
    const auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString()});
    process->setProcessEnvironment(
        LaunchEnvironment::cleaned(QProcessEnvironment::systemEnvironment()));
    // What it prints is not kept: the application it runs in its place may print for hours.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (process->state() == QProcess::Starting) {
        // Resumed by started() only: a program that fails to start is seen once the wait ends.
        auto starting = qCoro(*process).waitForStarted(startMs);
        co_await std::move(starting);
    }
    if (process->state() != QProcess::Running && process->error() == QProcess::FailedToStart)
        throw cannot(QStringLiteral("The system could not run “%1” (%2).")
                         .arg(program, process->errorString()));
    if (process->state() != QProcess::NotRunning) {
        auto finishing = qCoro(*process).waitForFinished(-1);
        co_await std::move(finishing);
    }
    if (process->exitStatus() == QProcess::CrashExit)
        throw cannot(QStringLiteral("xdg-open stopped before it opened it."));
    if (process->exitCode() != 0)
        throw cannot(reason(process->exitCode()));
}

} // namespace XdgOpen
