#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// Shows a file or folder in the desktop's file manager, selected in its folder: through the
// FileManager1 D-Bus interface, or, where no file manager answers it, by opening the folder that
// holds it through XdgOpen.
namespace FileReveal {

// Resumes once the file manager was asked, or the folder opened. Throws LaunchError when
// xdg-open could not open the folder.
QCoro::Task<> show(QString path);

} // namespace FileReveal
