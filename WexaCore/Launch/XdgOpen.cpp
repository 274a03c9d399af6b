#include "WexaCore/Launch/XdgOpen.h"

#include "WexaCore/Launch/LaunchEnvironment.h"
#include "WexaCore/Launch/LaunchError.h"
#include "WexaCore/Launch/Launcher.h"
#include "WexaCore/Support/ChildProcess.h"

#include <QDir>

namespace {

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
    // destroyed while xdg-open or the application in its place runs; it is free, never stopped.
    ChildProcess child(
        program, {url.isLocalFile() ? url.toLocalFile() : url.toString()}, ChildProcess::Tie::none);
    child.setEnvironment(LaunchEnvironment::cleaned(QProcessEnvironment::systemEnvironment()));
    // No reader: what it prints is not kept, as the application in its place may print for hours.
    auto starting = child.start();
    const bool started = co_await std::move(starting);
    if (!started)
        throw cannot(QStringLiteral("The system could not run “%1” (%2).")
                         .arg(program, child.errorString()));
    auto finishing = child.finish(std::nullopt, nullptr);
    const std::optional<int> status = co_await std::move(finishing);
    if (!status || child.endedBySignal())
        throw cannot(QStringLiteral("xdg-open stopped before it opened it."));
    if (*status != 0)
        throw cannot(reason(*status));
}

} // namespace XdgOpen
