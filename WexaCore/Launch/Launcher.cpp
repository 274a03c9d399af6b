/*
 * Starts a program detached from this process. open() has DesktopExec expand the entry's command
 * line and passes it to start(), which resolves the first word with program() and gives
 * ChildProcess the path, the other arguments and a cleaned environment.
 */
#include "WexaCore/Launch/Launcher.h"

#include "WexaCore/Launch/DesktopEntry.h"
#include "WexaCore/Launch/DesktopExec.h"
#include "WexaCore/Launch/LaunchEnvironment.h"
#include "WexaCore/Launch/LaunchError.h"
#include "WexaCore/Support/ChildProcess.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

LaunchError cannotStart(const QString &application, const QString &reason)
{
    return LaunchError(QStringLiteral("Cannot start “%1”. %2").arg(application, reason));
}

} // namespace

QString Launcher::program(const QString &program, const QString &application)
{
    if (!program.contains(QLatin1Char('/'))) {
        const QString found = QStandardPaths::findExecutable(program);
        if (found.isEmpty()) {
            throw cannotStart(application,
                QStringLiteral("The program “%1” is not on the search path.").arg(program));
        }
        return found;
    }
    const QFileInfo file(program);
    if (!file.exists())
        throw cannotStart(application, QStringLiteral("“%1” does not exist.").arg(program));
    // Existence is not enough: a folder exists too and usually carries the execute permission.
    if (!file.isFile() || !file.isExecutable()) {
        throw cannotStart(
            application, QStringLiteral("“%1” is not an executable program.").arg(program));
    }
    // Made absolute so that a relative path still means the same file when the program starts in
    // another working directory.
    return file.absoluteFilePath();
}

void Launcher::start(
    const QString &application, const QStringList &command, const QString &workingDirectory)
{
    if (command.isEmpty())
        throw cannotStart(application, QStringLiteral("It has no command."));
    // Resolved with our own PATH and current folder, before the working directory or the cleaned
    // environment applies.
    const QString path = program(command.front(), application);
    // A returned value is the reason for a failure; an empty optional means the program started.
    if (const std::optional<QString> reason = ChildProcess::startDetached(path, command.mid(1),
            workingDirectory, LaunchEnvironment::cleaned(QProcessEnvironment::systemEnvironment())))
        throw cannotStart(
            application, QStringLiteral("The system could not run “%1” (%2).").arg(path, *reason));
}

void Launcher::open(const DesktopEntry &entry, const QString &file)
{
    start(entry.displayName, DesktopExec::arguments(entry, file), entry.workingDirectory);
}
