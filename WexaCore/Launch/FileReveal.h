#pragma once

#include <QString>

// Shows a file or folder in the desktop's file manager, selected in its folder: through the
// FileManager1 D-Bus interface, or, where no file manager answers it, by opening the folder that
// holds it.
namespace FileReveal {

void show(const QString &path);

} // namespace FileReveal
