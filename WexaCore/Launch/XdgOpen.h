#pragma once

#include <QUrl>

#include <qcoro/qcorotask.h>

// Opens a file, a folder or a web address with the desktop's application for it through
// xdg-open, started as Launcher starts programs and then awaited: xdg-open that finds no
// application exits with an error ("xdg-open: no method available for opening …"), which a
// launch that only starts it never hears. xdg-open may stay as long as the application it runs
// in its place; it is never stopped, and outlives us.
namespace XdgOpen {

// Resumes once xdg-open has exited with success. Throws LaunchError naming what was to be opened
// when xdg-open is not on the search path, cannot start, or exits with an error.
QCoro::Task<> open(QUrl url);

} // namespace XdgOpen
