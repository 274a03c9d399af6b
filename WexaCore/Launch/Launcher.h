#pragma once

#include <QString>
#include <QStringList>

struct DesktopEntry;

// Starts programs on their own, never through a shell: each argument reaches the program as it
// is, and the program outlives us. Started programs get LaunchEnvironment::cleaned() of ours.
namespace Launcher {

// The program's path: a name without "/" is looked up on PATH, a path must name an executable
// file. Throws LaunchError naming the application when neither holds.
QString program(const QString &program, const QString &application);

// Starts command (the program first, then its arguments) in the working directory, or ours
// when it is empty. Returns once the program runs; nothing waits for it or reads its exit.
// Throws LaunchError naming the application when the command is empty, the program is not
// found, or the system cannot start it.
void start(
    const QString &application, const QStringList &command, const QString &workingDirectory = {});

// Opens the file with the application of the entry: its Exec line expanded for the file, in
// the entry's Path folder. Throws LaunchError when the line is invalid or the program cannot
// be started.
void open(const DesktopEntry &entry, const QString &file);

} // namespace Launcher
