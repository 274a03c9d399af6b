// The sidebar's actions on the library and the sheets for a new model and a rename.

#include "App/Studio/LibraryModel.h"

#include "App/Studio/ChangeField.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Library/Library.h"
#include "WexaCore/Library/LibraryScan.h"
#include "WexaCore/Library/ProjectList.h"
#include "WexaCore/Library/ProjectName.h"
#include "WexaCore/Library/ProjectScaffold.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

// The list with the paths appended whose file it does not hold yet, by identity, in order.
QStringList withNewFiles(QStringList list, const QStringList &paths)
{
    // Identities are collected once, so each new path costs a set lookup instead of a walk through
    // the list. An added path joins the set too, which keeps a file named twice in `paths` from
    // being appended twice.
    QSet<QString> identities;
    for (const QString &path : std::as_const(list))
        identities.insert(Library::identity(path));
    for (const QString &path : paths) {
        if (!identities.contains(Library::identity(path))) {
            identities.insert(Library::identity(path));
            list.append(path);
        }
    }
    return list;
}

bool holdsFile(const Project &project, const QString &path)
{
    return std::any_of(project.scripts.cbegin(), project.scripts.cend(),
        [&](const ScriptEntry &entry) { return Studio::same(entry.path, path); });
}

} // namespace

// Folders are imported first, then the loose scripts are appended to the list that import left.
// The first loose script is opened at the end, even when it was listed before.
void LibraryModel::add(const QStringList &paths)
{
    QStringList folders;
    for (const QString &path : paths) {
        if (Library::isDirectory(path))
            folders.append(path);
    }
    if (!folders.isEmpty())
        importFolders(folders);

    // Taken after importFolders, which may have extended m_imported; an earlier copy would drop
    // the folder's scripts when it is stored below.
    QStringList working = m_imported;
    std::optional<QString> pick;
    for (const QString &path : paths) {
        // A directory named "parts.scad" passes the suffix test, so folders are ruled out first.
        // The suffix is compared in lower case: "Box.SCAD" counts as a script.
        if (folders.contains(path) || QFileInfo(path).suffix().toLower() != QStringLiteral("scad"))
            continue;
        const QString identity = Library::identity(path);
        const auto listed = std::find_if(working.cbegin(), working.cend(),
            [&](const QString &p) { return Library::identity(p) == identity; });
        if (listed == working.cend())
            working.append(path);
        // Only the first script is picked. If the library lists the same file under another
        // spelling, that spelling is opened, so the open path matches its row.
        if (!pick) {
            const auto held = std::find_if(m_imported.cbegin(), m_imported.cend(),
                [&](const QString &p) { return Library::identity(p) == identity; });
            pick = held != m_imported.cend() ? *held : path;
        }
    }
    // Paths are only ever appended to the copy, so a larger size means something new; otherwise
    // the stored list is left alone.
    if (working.size() > m_imported.size())
        setImported(working);
    if (pick)
        m_studio.open(*pick);
}

// Gathers the scripts of the given folders, makes the first folder the place for new models and
// adds what is not listed yet. An empty `given` skips the message, keeps the current folder and
// ends in a plain rescan.
void LibraryModel::importFolders(const QStringList &given)
{
    QStringList found;
    for (const QString &folder : given) {
        if (Library::isDirectory(folder))
            found += Library::imports(folder);
    }
    // A folder without scripts changes nothing, not even where new models go.
    if (found.isEmpty() && !given.isEmpty()) {
        m_studio.tell(given.size() == 1
                ? QStringLiteral("No OpenSCAD scripts were found in \u201C%1\u201D.")
                      .arg(QFileInfo(given.first()).fileName())
                : QStringLiteral("No OpenSCAD scripts were found in those folders."));
        return;
    }
    const QStringList working = withNewFiles(m_imported, found);
    setLibraryFolder(given.isEmpty() ? m_libraryFolder : given.first());
    // Nothing new to list, but files may have changed on disk, so the entries are read again.
    if (working.size() <= m_imported.size()) {
        rescan();
        return;
    }
    setImported(working);
    // An import does not take the stage from an open script; the first script found is opened only
    // when there is none.
    if (!m_studio.scriptModel().script() && !found.isEmpty())
        m_studio.open(found.first());
}

// Adds a folder's scripts without opening one or changing where new models go, unlike
// importFolders. Equal sizes mean all of them were listed, and then a rescan is enough.
void LibraryModel::include(const QString &folder)
{
    const QStringList working = withNewFiles(m_imported, Library::imports(folder));
    if (working.size() == m_imported.size())
        rescan();
    else
        setImported(working);
}

// Prepares the sheet before showing it: a name suggested with the present project names in view,
// and no error left from an earlier attempt.
void LibraryModel::startNewModel()
{
    QStringList names;
    for (const Project &project : Library::projects(m_entries))
        names.append(project.name);
    setNewModelName(ProjectName::suggestion(names, QStringLiteral("New Model")));
    changeField(this, m_newModelError, std::nullopt, &LibraryModel::newModelErrorChanged);
    setShowNewModel(true);
}

// Creates the project's files, lists them and opens the new script. On an error the sheet stays up
// with the typed name and the message, and the library is unchanged.
void LibraryModel::createModel()
{
    QString created;
    try {
        created = ProjectScaffold::create(m_newModelName, m_libraryFolder);
    } catch (const TolvanError &error) {
        changeField(this, m_newModelError, std::optional<QString>(error.message()),
            &LibraryModel::newModelErrorChanged);
        return;
    }
    // The scan starts one level above the new script's folder: for a script "/L/Box/Box.scad" the
    // path passed is "/L/Box/..". Other unlisted scripts that imports finds there are added along
    // with it.
    include(QFileInfo(created).dir().absoluteFilePath(QStringLiteral("..")));
    setShowNewModel(false);
    m_studio.open(created);
}

// Setting the project is what makes renameProject act; without it that call returns at once.
void LibraryModel::startRename(const Project &project)
{
    setRenaming(project);
    setRenameName(project.name);
    changeField(this, m_renameError, std::nullopt, &LibraryModel::renameErrorChanged);
}

void LibraryModel::renameProject()
{
    if (!m_renaming)
        return;
    // Whether the open script belongs to the project is settled here, before the task can wait for
    // an answer. The task gets its own copy of the project, as it clears m_renaming later.
    const std::optional<QString> &script = m_studio.scriptModel().script();
    renameTask(*m_renaming, script && m_renaming->holds(*script));
}

// Moves the project on disk, then carries the new paths into the list, the marks, the chats and
// the groups. The parameters are values because the coroutine outlives the call that started it.
// When the project holds the open script, the user can still refuse, and the script is opened
// again at its new path.
QCoro::Task<> LibraryModel::renameTask(Project project, bool heldOpen)
{
    // The model can be destroyed while the question is open, so `self` is checked before a member
    // is touched after the wait.
    QPointer<LibraryModel> self(this);
    if (heldOpen) {
        auto asking = m_studio.canLeaveOpenScript(QStringLiteral("rename this project"));
        const bool left = co_await std::move(asking);
        if (!left || !self)
            co_return;
    }
    // A build or batch of the open script reads the folder being moved and would store its runs
    // under the history key the move takes away. Stopped, they leave nothing on the stage built.
    if (heldOpen)
        m_studio.stopBuildsOfOpenScript();
    RenamedProject renamed;
    // An error ends the task before the list or marks change. m_renaming stays set, so another
    // name can be tried.
    try {
        renamed = Library::rename(project, m_renameName, m_studio.store());
    } catch (const TolvanError &error) {
        changeField(this, m_renameError, std::optional<QString>(error.message()),
            &LibraryModel::renameErrorChanged);
        co_return;
    }
    QStringList paths = m_imported;
    for (QString &path : paths) {
        for (const RenamedScript &script : std::as_const(renamed.scripts)) {
            // cleanPath works on the text alone, so old paths can still be compared after the
            // files have moved: "/L/Box/./a.scad" matches "/L/Box/a.scad".
            if (QDir::cleanPath(path) == QDir::cleanPath(script.oldPath))
                path = script.newPath;
        }
    }
    // Two spellings of one script both turn into the same new path above, hence the pass through
    // unique before storing.
    setImported(Library::unique(paths));
    // Needs the id from before the move, since the groups still file the project under it.
    followRename(renamed, project.id);
    setRenaming(std::nullopt);
    rescan();
    if (heldOpen)
        m_studio.open(renamed.script);
}

void LibraryModel::deleteProject(const Project &project)
{
    const std::optional<QString> &script = m_studio.scriptModel().script();
    // The task takes a copy of the project, so the caller's row may vanish while the user is being
    // asked.
    deleteTask(project, script && holdsFile(project, *script));
}

// Takes the project off the list, asking first only when it holds the open script. A refusal, or a
// model destroyed meanwhile, leaves everything as it was.
QCoro::Task<> LibraryModel::deleteTask(Project project, bool heldOpen)
{
    QPointer<LibraryModel> self(this);
    if (heldOpen) {
        auto asking = m_studio.canLeaveOpenScript(QStringLiteral("remove it from the list"));
        const bool left = co_await std::move(asking);
        if (!left || !self)
            co_return;
    }
    forgetRows(project);
    rescan();
}

// Points a project at the file the user chose. Each listed script of the project gives its place
// in the list to `chosen`, loses its marks and its role as last script, and is closed if open;
// then `chosen` is opened.
void LibraryModel::locate(const Project &project, const QString &chosen)
{
    for (const ScriptEntry &script : project.scripts) {
        if (!isImported(script.path))
            continue;
        QStringList paths = m_imported;
        // Replaced in place rather than removed and appended, so the order of the list holds: {a,
        // b, c} with b located at d becomes {a, d, c}.
        for (QString &path : paths) {
            if (Studio::same(path, script.path))
                path = chosen;
        }
        setImported(paths);
        const QString identity = script.identity();
        QSet<QString> favourites = m_favourites;
        favourites.remove(identity);
        setFavourites(favourites);
        QSet<QString> hidden = m_hidden;
        hidden.remove(identity);
        setHidden(hidden);
        m_studio.forgetLastScript(script.path);
        if (m_studio.scriptModel().script() == script.path)
            m_studio.closeScript();
    }
    // Applies when none of the project's scripts was listed, so the loop replaced nothing.
    if (!isImported(chosen))
        setImported(m_imported + QStringList {chosen});
    m_studio.open(chosen);
}

void LibraryModel::toggleFavourite(const Project &project)
{
    QSet<QString> favourites = m_favourites;
    // One marked script makes the whole project a favourite, so unmarking has to clear every
    // script. Marking needs just one, the preferred script, which is asked for only when the
    // project has scripts.
    if (isFavourite(project)) {
        for (const ScriptEntry &entry : project.scripts)
            favourites.remove(entry.identity());
    } else if (!project.scripts.isEmpty()) {
        favourites.insert(project.preferred().identity());
    }
    setFavourites(favourites);
}

void LibraryModel::hide(const Project &project)
{
    QSet<QString> hidden = m_hidden;
    // A project counts as hidden only when all its scripts are, so each one is marked.
    for (const ScriptEntry &entry : project.scripts)
        hidden.insert(entry.identity());
    setHidden(hidden);
}

void LibraryModel::unhide(const Project &project)
{
    QSet<QString> hidden = m_hidden;
    for (const ScriptEntry &entry : project.scripts)
        hidden.remove(entry.identity());
    setHidden(hidden);
}

// Drops a single path from the list along with its favourite and hidden marks, and closes the
// script if it is the open one. Other scripts of the same project keep their rows.
void LibraryModel::forget(const QString &path)
{
    QStringList paths = m_imported;
    paths.removeIf([&](const QString &listed) { return Studio::same(listed, path); });
    setImported(paths);
    const QString identity = Library::identity(path);
    QSet<QString> favourites = m_favourites;
    favourites.remove(identity);
    setFavourites(favourites);
    QSet<QString> hidden = m_hidden;
    hidden.remove(identity);
    setHidden(hidden);
    const std::optional<QString> &script = m_studio.scriptModel().script();
    if (script && Studio::same(*script, path))
        m_studio.closeScript();
}

// Removes all traces of a project from the library's state: its list entries, marks and group. The
// open script is closed first if the project holds it. The caller rescans afterwards.
void LibraryModel::forgetRows(const Project &project)
{
    const std::optional<QString> &script = m_studio.scriptModel().script();
    if (script && project.holds(*script))
        m_studio.closeScript();
    QSet<QString> identities;
    for (const ScriptEntry &entry : project.scripts)
        identities.insert(entry.identity());
    QStringList paths = m_imported;
    // Compared by identity, so an entry that spells a script's path differently goes as well.
    paths.removeIf(
        [&](const QString &listed) { return identities.contains(Library::identity(listed)); });
    setImported(paths);
    setFavourites(m_favourites - identities);
    setHidden(m_hidden - identities);
    ProjectGroups groups = m_groups;
    // No group name takes the project out of the group it was in.
    groups.assign(project.id, std::nullopt);
    setGroups(groups);
}

// Carries what is keyed by path or project id over to the new names: chat threads, favourite and
// hidden marks, and group membership. The sets are edited as copies and stored once after the
// loop.
void LibraryModel::followRename(const RenamedProject &renamed, const QString &oldProjectId)
{
    QSet<QString> favourites = m_favourites;
    QSet<QString> hidden = m_hidden;
    for (const RenamedScript &script : renamed.scripts) {
        m_studio.chat().moveThread(script.oldPath, script.newPath);
        const QString standard = QDir::cleanPath(script.oldPath);
        const QString identity = Library::identity(script.oldPath);
        for (QSet<QString> *marks : {&favourites, &hidden}) {
            // Both forms of the path go, whichever of them the set held.
            const bool hadStandard = marks->remove(standard);
            // Both removals run before the test, as joining them with || would skip the second
            // after a hit. Where both forms are the same text, the second finds nothing and the
            // first result still counts.
            const bool hadIdentity = marks->remove(identity);
            if (hadStandard || hadIdentity)
                marks->insert(Library::identity(script.newPath));
        }
    }
    setFavourites(favourites);
    setHidden(hidden);
    ProjectGroups groups = m_groups;
    // The new folder becomes the key in the groups in place of the old project id.
    groups.followRename(oldProjectId, renamed.folder);
    setGroups(groups);
}

// State of a sheet, held in memory only: neither this setter nor the three after it writes a
// setting.
void LibraryModel::setShowNewModel(bool shown)
{
    changeField(this, m_showNewModel, shown, &LibraryModel::showNewModelChanged);
}

void LibraryModel::setNewModelName(const QString &name)
{
    changeField(this, m_newModelName, name, &LibraryModel::newModelNameChanged);
}

void LibraryModel::setRenaming(const std::optional<Project> &project)
{
    changeField(this, m_renaming, project, &LibraryModel::renamingChanged);
}

void LibraryModel::setRenameName(const QString &name)
{
    changeField(this, m_renameName, name, &LibraryModel::renameNameChanged);
}
