#pragma once

#include <QString>

// Shows a file or folder in the desktop's file manager, selected in its folder: through the
// FileManager1 D-Bus interface, or, where no file manager answers it, by opening the folder that
// holds it. False when neither could be asked.
namespace FileReveal {

bool show(const QString &path);

} // namespace FileReveal
