/*
 * Builds the menu for one project from its present state, leaving out items that do not apply
 * instead of disabling them. An item runs later than the code that adds it, so each action copies
 * what it needs of the project and keeps references only to the library, the groups and the
 * project actions, which must outlive the menu. Opening and revealing go through the owner's two
 * functions.
 */
#include "App/Sidebar/ProjectRowMenu.h"

#include "App/Studio/LibraryGroups.h"
#include "App/Studio/LibraryModel.h"
#include "App/Studio/ProjectActions.h"
#include "App/Theme/PlainText.h"
#include "App/Theme/Symbols.h"

#include "WexaCore/Library/ExportNamer.h"
#include "WexaCore/Library/ProjectRename.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>

namespace {

// "Find the File…": a window-modal chooser of one script, starting in the project's folder.
void locate(ProjectActions &actions, const Project &project, QWidget *window)
{
    // The folder is used when the id is not a directory, as with a loose script or a project
    // folder that is gone.
    const QString start = Library::isDirectory(project.id) ? project.id : project.folder;
    auto *dialog = new QFileDialog(window, QString(), start,
        QStringLiteral("OpenSCAD scripts (*.scad *.SCAD);;All files (*)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Use This File"));
    dialog->setWindowModality(Qt::WindowModal);
    // The chooser stays open after this function returns, and the project actions may be destroyed
    // in the meantime; the guard then turns the choice into nothing. The project is captured by
    // value for the same reason.
    QPointer<ProjectActions> guard(&actions);
    QObject::connect(
        dialog, &QFileDialog::fileSelected, dialog, [guard, project](const QString &file) {
            if (guard && !file.isEmpty())
                guard->locate(project, file);
        });
    dialog->open();
}

// Lists the groups with a checkmark on the project's own, then the ways out of a group and into a
// new one.
void fillGroups(QMenu &menu, LibraryGroups &groups, const Project &project)
{
    const std::optional<QString> current = groups.groups().group(project.id);
    for (const QString &name : groups.groups().names()) {
        QAction *item = menu.addAction(
            PlainText::action(name), [&groups, project, name] { groups.assign(project, name); });
        // An empty optional equals no string, so a project without a group gets no checkmark.
        if (current == name)
            item->setIcon(Symbols::icon(QStringLiteral("checkmark")));
    }
    if (current) {
        menu.addSeparator();
        // Assigning nullopt takes the project out of its group.
        menu.addAction(QStringLiteral("Remove from Group"),
            [&groups, project] { groups.assign(project, std::nullopt); });
    }
    menu.addSeparator();
    // Creates nothing yet: it sets the naming state of the groups, with the project's id as the
    // one the new group is for.
    menu.addAction(QStringLiteral("New Group…"),
        [&groups, project] { groups.setNamingGroup(GroupNaming::forProject(project.id)); });
}

} // namespace

namespace ProjectRowMenu {

void fill(QMenu &menu, LibraryModel &library, LibraryGroups &groups, ProjectActions &actions,
    const Project &project, QWidget *window, const Owner &owner)
{
    // A project with a single script gets no submenu, as a click on its row already opens that
    // script.
    if (project.scripts.size() >= 2) {
        QMenu *open = menu.addMenu(QStringLiteral("Open"));
        for (const ScriptEntry &script : project.scripts) {
            const QString title = ExportNamer::displayName(script.path) + QStringLiteral(" · ")
                + QFileInfo(script.path).fileName();
            // The function is copied out of `owner`, which the sidebar passes as a temporary that
            // is gone by the time the item is chosen. The same holds for `reveal` below.
            open->addAction(PlainText::action(title),
                [opening = owner.open, path = script.path] { opening(path); });
        }
    }
    // Both conditions are needed: a missing project that was not imported gets no such item.
    if (project.missing() && library.isImported(project))
        menu.addAction(QStringLiteral("Find the File…"),
            [&actions, project, window] { locate(actions, project, window); });
    const bool favourite = library.isFavourite(project);
    menu.addAction(favourite ? QStringLiteral("Unfavourite") : QStringLiteral("Favourite"),
        [&library, project] { library.toggleFavourite(project); });
    fillGroups(*menu.addMenu(QStringLiteral("Group")), groups, project);
    if (Library::canRename(project)) {
        menu.addAction(
            QStringLiteral("Rename…"), [&actions, project] { actions.startRename(project); });
    }
    // One of the two items is added, so the menu shows the change that is possible now.
    if (library.isHidden(project))
        menu.addAction(
            QStringLiteral("Put Back in List"), [&library, project] { library.unhide(project); });
    else
        menu.addAction(
            QStringLiteral("Hide from List"), [&library, project] { library.hide(project); });
    // The id is the script itself for a loose script and the project folder otherwise, so either
    // can be what is revealed.
    menu.addAction(QStringLiteral("Show in File Manager"),
        [reveal = owner.reveal, path = project.id] { reveal(path); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Remove from List"),
        [&actions, project] { actions.deleteProject(project); });
}

} // namespace ProjectRowMenu
