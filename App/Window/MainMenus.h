#pragma once

class QMenuBar;
class WindowActions;

// The menu bar of the main window over its shared commands: File, Edit, View, Build and Help.
namespace MainMenus {

void fill(QMenuBar &bar, const WindowActions &actions);

} // namespace MainMenus
