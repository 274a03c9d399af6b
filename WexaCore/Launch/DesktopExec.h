#pragma once

#include <QString>
#include <QStringList>

struct DesktopEntry;

// The command line of a desktop entry's Exec key, made into the arguments that open one file.
namespace DesktopExec {

// The words of an Exec line with its quoting undone: double quotes as the desktop entry format
// has them (\" \` \$ \\ escaped inside), and, as the desktops also accept, single quotes taken
// literally and a backslash outside quotes escaping the next character. Throws LaunchError
// naming the application for an unclosed quote or a trailing backslash.
QStringList words(const QString &exec, const QString &application);

// The program and its arguments that open `file` with the entry: %f and %F give the file's
// absolute path, %u and %U its file URL, %i "--icon" and the icon (nothing without one), %c the
// name, %k the entry's path and %% a percent sign; the deprecated %d %D %n %N %v %m give
// nothing. The file is always one whole argument, whatever it holds, and an Exec line without a
// file code gets it as its last argument. The first element is the program as written, not yet
// looked up. Throws LaunchError for an unknown field code, more than one file code, %F %U or %i
// inside a longer word, or a line that does not start with a program (an empty word or one
// with a field code is none).
QStringList arguments(const DesktopEntry &entry, const QString &file);

} // namespace DesktopExec
