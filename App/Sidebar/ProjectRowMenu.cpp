#include "App/Sidebar/ProjectRowMenu.h"

#include "App/Studio/Studio.h"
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
void locate(Studio &studio, const Project &project, QWidget *window)
{
    const QString start = Library::isDirectory(project.id) ? project.id : project.folder;
    auto *dialog = new QFileDialog(window, QString(), start,
        QStringLiteral("OpenSCAD scripts (*.scad *.SCAD);;All files (*)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Use This File"));
    dialog->setWindowModality(Qt::WindowModal);
    QPointer<Studio> guard(&studio);
    QObject::connect(
        dialog, &QFileDialog::fileSelected, dialog, [guard, project](const QString &file) {
            if (guard && !file.isEmpty())
                guard->library().locate(project, file);
        });
    dialog->open();
}

void fillGroups(QMenu &menu, Studio &studio, const Project &project)
{
    LibraryModel &library = studio.library();
    const std::optional<QString> current = library.groups().group(project.id);
    for (const QString &name : library.groups().names()) {
        QAction *item = menu.addAction(
            PlainText::action(name), [&library, project, name] { library.assign(project, name); });
        if (current == name)
            item->setIcon(Symbols::icon(QStringLiteral("checkmark")));
    }
    if (current) {
        menu.addSeparator();
        menu.addAction(QStringLiteral("Remove from Group"),
            [&library, project] { library.assign(project, std::nullopt); });
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("New Group…"),
        [&library, project] { library.setNamingGroup(GroupNaming::forProject(project.id)); });
}

} // namespace

namespace ProjectRowMenu {

void fill(QMenu &menu, Studio &studio, const Project &project, QWidget *window)
{
    LibraryModel &library = studio.library();
    if (project.scripts.size() >= 2) {
        QMenu *open = menu.addMenu(QStringLiteral("Open"));
        for (const ScriptEntry &script : project.scripts) {
            const QString title = ExportNamer::displayName(script.path) + QStringLiteral(" · ")
                + QFileInfo(script.path).fileName();
            const QString path = script.path;
            open->addAction(PlainText::action(title), [&studio, path] { studio.open(path); });
        }
    }
    if (project.missing() && library.isImported(project))
        menu.addAction(QStringLiteral("Find the File…"),
            [&studio, project, window] { locate(studio, project, window); });
    const bool favourite = library.isFavourite(project);
    menu.addAction(favourite ? QStringLiteral("Unfavourite") : QStringLiteral("Favourite"),
        [&library, project] { library.toggleFavourite(project); });
    fillGroups(*menu.addMenu(QStringLiteral("Group")), studio, project);
    if (Library::canRename(project)) {
        menu.addAction(
            QStringLiteral("Rename…"), [&library, project] { library.startRename(project); });
    }
    if (library.isHidden(project))
        menu.addAction(
            QStringLiteral("Put Back in List"), [&library, project] { library.unhide(project); });
    else
        menu.addAction(
            QStringLiteral("Hide from List"), [&library, project] { library.hide(project); });
    const QString reveal = project.id;
    menu.addAction(
        QStringLiteral("Show in File Manager"), [&studio, reveal] { studio.reveal(reveal); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Remove from List"),
        [&library, project] { library.deleteProject(project); });
}

} // namespace ProjectRowMenu
