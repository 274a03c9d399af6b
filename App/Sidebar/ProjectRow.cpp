/*
 * Turns a project's state into the texts, mark, count and opacity of its row, without keeping
 * anything between calls. The functions test missing() before sourceMissing(), so that the
 * subtitle, its help and the mark agree when both could apply; a change of that order has to be
 * made in all of them.
 */
#include "App/Sidebar/ProjectRow.h"

#include "App/Sidebar/TildePath.h"
#include "App/Studio/LibraryModel.h"

#include <QStringList>

namespace ProjectRow {

// With id and first script both "/m/box.scad" and folder "/m", the result is "/m". With id
// "/m/box" and first script "/m/box/src/main.scad", it is "/m/box". The emptiness test comes first
// because first() needs an element; a project without scripts gives its id.
QString folderPath(const Project &project)
{
    // A loose script is a project whose id is the script itself.
    const bool loose = !project.scripts.isEmpty() && project.scripts.first().path == project.id;
    return loose ? project.folder : project.id;
}

QString folderText(const Project &project, const QString &home)
{
    return TildePath::shortened(folderPath(project), home);
}

QString subtitle(const Project &project, const QString &home)
{
    if (project.missing())
        return QStringLiteral("Missing");
    if (project.sourceMissing())
        return QStringLiteral("No src/main.scad");
    return folderText(project, home);
}

// True for exactly the two cases in which subtitle() gives a warning in place of the folder. A new
// warning there needs its condition here too.
bool subtitleWarns(const Project &project)
{
    return project.missing() || project.sourceMissing();
}

QString subtitleHelp(const Project &project, const QString &home)
{
    const QString folder = folderText(project, home);
    if (project.missing())
        return folder + QStringLiteral("\nEvery script in this project has gone from disk.");
    if (project.sourceMissing())
        return folder
            + QStringLiteral("\nThe .scad source has gone. What is left is a published copy.");
    return folder;
}

// Loading wins over the warnings, so a missing project that is being opened shows the spinner,
// while its subtitle still says "Missing".
Status status(const LibraryModel &library, const Project &project)
{
    if (library.isLoading(project))
        return Status::loading;
    if (project.missing())
        return Status::missing;
    if (project.sourceMissing())
        return Status::sourceMissing;
    return Status::none;
}

QString statusHelp(Status status, const Project &project)
{
    // There is no default case, so a compiler can warn when a new status has no text. `none`
    // leaves the switch and gives an empty string.
    switch (status) {
    case Status::loading:
        return QStringLiteral("Opening ") + project.name;
    case Status::missing:
        return QStringLiteral("This file is no longer where it was. Find it, or remove the row.");
    case Status::sourceMissing:
        return QStringLiteral("The source script has gone. Only a published copy is left, and a "
                              "copy cannot be edited or rebuilt from its own parameters.");
    case Status::none:
        break;
    }
    return {};
}

// Three scripts give 3, one gives 0. While loading the count is 0 as well, and ProjectRowLayout
// then reserves no room for it.
int shownCount(const LibraryModel &library, const Project &project)
{
    if (project.scripts.size() < 2 || library.isLoading(project))
        return 0;
    return int(project.scripts.size());
}

QString countHelp(int count)
{
    return QString::number(count) + QStringLiteral(" scripts in this project");
}

QString hiddenHelp()
{
    return QStringLiteral(
        "Hidden from the list. The file is still on disk: All shows it, and Put Back returns it.");
}

QString favouriteHelp(bool favourite)
{
    return favourite ? QStringLiteral("Remove from favourites")
                     : QStringLiteral("Add to favourites");
}

QString removeHelp()
{
    return QStringLiteral("Remove from List. The files stay where they are.");
}

// The values are not multiplied: a project both missing and hidden gets 0.6, not 0.3.
qreal opacity(const LibraryModel &library, const Project &project)
{
    if (project.missing())
        return 0.6;
    if (library.isHidden(project))
        return 0.5;
    return 1.0;
}

QString help(const Project &project)
{
    QStringList paths;
    for (const ScriptEntry &entry : project.scripts)
        paths.append(entry.path);
    return paths.join(QLatin1Char('\n'));
}

} // namespace ProjectRow
