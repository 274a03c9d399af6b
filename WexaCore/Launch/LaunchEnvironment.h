#pragma once

#include <QProcessEnvironment>

// The environment a program we start gets: ours, without what we or our bundle set to run
// ourselves. A slicer that inherits our LD_LIBRARY_PATH loads our libraries, one that inherits
// QT_PLUGIN_PATH loads our Qt plugins into its own Qt, and an AppImage that sees our APPIMAGE
// thinks it is us.
namespace LaunchEnvironment {

// The environment without the dynamic loader's variables (LD_LIBRARY_PATH, LD_PRELOAD), the
// AppImage runtime's (APPIMAGE, APPDIR, ARGV0, OWD), and the Qt ones that tell a Qt program
// where its own pieces are or which platform to use (QT_PLUGIN_PATH,
// QT_QPA_PLATFORM_PLUGIN_PATH, QT_QPA_PLATFORM, QML2_IMPORT_PATH, QML_IMPORT_PATH). The
// desktop's Qt settings, such as the theme, scale and input method, pass through.
QProcessEnvironment cleaned(QProcessEnvironment environment);

} // namespace LaunchEnvironment
