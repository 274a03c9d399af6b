#pragma once

#include "WexaCore/Library/Project.h"

class QMenu;
class QWidget;
class Studio;

// The context menu of a project row of the library sidebar: open one of its scripts, find a
// moved file, favourite, group, rename, hide or put back, show in the file manager, and remove
// from the list. Each item calls the library once; the menu carries no shortcuts.
namespace ProjectRowMenu {

// Fills `menu` for the project; dialogs it opens (the file chooser of "Find the File…") are
// window-modal on `window`.
void fill(QMenu &menu, Studio &studio, const Project &project, QWidget *window);

} // namespace ProjectRowMenu
