#pragma once

#include "WexaCore/Library/Project.h"

#include <QString>

#include <functional>

class LibraryGroups;
class LibraryModel;
class ProjectActions;
class QMenu;
class QWidget;

// The context menu of a project row of the library sidebar: open one of its scripts, find a
// moved file, favourite, group, rename, hide or put back, show in the file manager, and remove
// from the list. Each item calls the library, its groups or the project actions once, or asks its
// owner; the menu carries no shortcuts.
namespace ProjectRowMenu {

// What the menu asks of the view that shows it: the window answers both.
struct Owner
{
    // Opens the script, as a click on a row does.
    std::function<void(const QString &path)> open;
    // Shows the file or folder in the file manager.
    std::function<void(const QString &path)> reveal;
};

// Fills `menu` for the project; dialogs it opens (the file chooser of "Find the File…") are
// window-modal on `window`.
void fill(QMenu &menu, LibraryModel &library, LibraryGroups &groups, ProjectActions &actions,
    const Project &project, QWidget *window, const Owner &owner);

} // namespace ProjectRowMenu
