/*
 * Renames projects, takes them off the library's list and points them at files that have moved,
 * keeping everything that refers to a script by its path in step. A rename starts with
 * startRename, which holds the project and the name being typed, and is carried out by
 * renameProject. Renaming and removing first ask whether the open script may be left, if the
 * project holds it, and change nothing on a refusal. The imported paths, favourites, hidden marks
 * and groups are each read as a whole, changed and set back.
 */
#include "App/Studio/ProjectActions.h"

#include "App/Studio/AgentChatModel.h"
#include "App/Studio/ChangeField.h"
#include "App/Studio/LibraryGroups.h"
#include "App/Studio/LibraryModel.h"
#include "App/Studio/ScriptModel.h"

#include "WexaCore/Library/Library.h"
#include "WexaCore/Library/LibraryScan.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Support/Error.h"

#include <QDir>
#include <QPointer>

namespace {

// Compares identities, not the text of the paths, so two spellings with the same identity count as
// one script.
bool sameScript(const QString &a, const QString &b)
{
    return Library::identity(a) == Library::identity(b);
}

bool holdsFile(const Project &project, const QString &path)
{
    return std::any_of(project.scripts.cbegin(), project.scripts.cend(),
        [&](const ScriptEntry &entry) { return sameScript(entry.path, path); });
}

} // namespace

ProjectActions::ProjectActions(LibraryModel &library, LibraryGroups &groups,
    const ScriptModel &script, AgentChatModel &chat, const RunStore &store, OpenScript openScript,
    QObject *parent)
    : QObject(parent)
    , m_library(library)
    , m_groups(groups)
    , m_script(script)
    , m_chat(chat)
    , m_store(store)
    , m_openScript(std::move(openScript))
{ }

void ProjectActions::startRename(const Project &project)
{
    setRenaming(project);
    setRenameName(project.name);
    // Clears the message of an earlier attempt, which would otherwise greet the new one.
    changeField(this, m_renameError, std::nullopt, &ProjectActions::renameErrorChanged);
}

void ProjectActions::renameProject()
{
    if (!m_renaming)
        return;
    const std::optional<QString> &script = m_script.script();
    // The task gets its own copy of the project, because m_renaming can change while the question
    // is open. Whether the project holds the open script is settled now, before any waiting.
    renameTask(*m_renaming, script && m_renaming->holds(*script));
}

// True at once when the open script is not involved; otherwise the answer to the question, which
// names the action.
QCoro::Task<bool> ProjectActions::mayLeave(bool heldOpen, QString action)
{
    if (!heldOpen)
        co_return true;
    auto asking = m_openScript.canLeave(std::move(action));
    co_return co_await std::move(asking);
}

QCoro::Task<> ProjectActions::renameTask(Project project, bool heldOpen)
{
    QPointer<ProjectActions> self(this);
    auto asking = mayLeave(heldOpen, QStringLiteral("rename this project"));
    const bool left = co_await std::move(asking);
    if (!left || !self)
        co_return;
    // A build or batch of the open script reads the folder being moved and would store its runs
    // under the history key the move takes away. Stopped, they leave nothing on the stage built.
    if (heldOpen)
        m_openScript.stopBuilds();
    RenamedProject renamed;
    try {
        // The name is read after the question, so it is the text as it stands then. On an error
        // m_renaming stays set, so the user can correct the name and try again.
        renamed = Library::rename(project, m_renameName, m_store);
    } catch (const TolvanError &error) {
        changeField(this, m_renameError, std::optional<QString>(error.message()),
            &ProjectActions::renameErrorChanged);
        co_return;
    }
    QStringList paths = m_library.imported();
    for (QString &path : paths) {
        for (const RenamedScript &script : std::as_const(renamed.scripts)) {
            // Cleaned paths are compared, so /a/./x.scad in the list still matches /a/x.scad.
            if (QDir::cleanPath(path) == QDir::cleanPath(script.oldPath))
                path = script.newPath;
        }
    }
    m_library.setImported(Library::unique(paths));
    // The marks, chat threads and groups move to the new paths before the rescan, so the renamed
    // project is listed with them already in place.
    followRename(renamed, project.id);
    setRenaming(std::nullopt);
    m_library.rescan();
    // The move took the open script's old path away, so it is opened again from the renamed
    // project.
    if (heldOpen)
        m_openScript.open(renamed.script);
}

void ProjectActions::deleteProject(const Project &project)
{
    const std::optional<QString> &script = m_script.script();
    deleteTask(project, script && holdsFile(project, *script));
}

QCoro::Task<> ProjectActions::deleteTask(Project project, bool heldOpen)
{
    QPointer<ProjectActions> self(this);
    auto asking = mayLeave(heldOpen, QStringLiteral("remove it from the list"));
    const bool left = co_await std::move(asking);
    if (!left || !self)
        co_return;
    // Only the lists are changed; the project's files stay on the disk.
    forgetRows(project);
    m_library.rescan();
}

void ProjectActions::locate(const Project &project, const QString &chosen)
{
    for (const ScriptEntry &script : project.scripts) {
        // Scripts that were not imported have no entry of their own in the list to redirect.
        if (!m_library.isImported(script.path))
            continue;
        QStringList paths = m_library.imported();
        for (QString &path : paths) {
            if (sameScript(path, script.path))
                path = chosen;
        }
        m_library.setImported(paths);
        const QString identity = script.identity();
        // The marks of the old path are dropped, not carried over to the chosen file.
        QSet<QString> favourites = m_library.favourites();
        favourites.remove(identity);
        m_library.setFavourites(favourites);
        QSet<QString> hidden = m_library.hidden();
        hidden.remove(identity);
        m_library.setHidden(hidden);
        m_openScript.forgetLast(script.path);
        if (m_script.script() == script.path)
            m_openScript.close();
    }
    // Adds the chosen file only if no entry was redirected to it above and it was not listed
    // before.
    if (!m_library.isImported(chosen))
        m_library.setImported(m_library.imported() + QStringList {chosen});
    m_openScript.open(chosen);
}

void ProjectActions::forget(const QString &path)
{
    QStringList paths = m_library.imported();
    // Every entry with the same identity goes, however its path is spelled.
    paths.removeIf([&](const QString &listed) { return sameScript(listed, path); });
    m_library.setImported(paths);
    const QString identity = Library::identity(path);
    QSet<QString> favourites = m_library.favourites();
    favourites.remove(identity);
    m_library.setFavourites(favourites);
    QSet<QString> hidden = m_library.hidden();
    hidden.remove(identity);
    m_library.setHidden(hidden);
    const std::optional<QString> &script = m_script.script();
    if (script && sameScript(*script, path))
        m_openScript.close();
}

void ProjectActions::forgetRows(const Project &project)
{
    const std::optional<QString> &script = m_script.script();
    if (script && project.holds(*script))
        m_openScript.close();
    // The identities are gathered once and used for all three lists, so a script leaves the
    // imported paths, the favourites and the hidden marks together.
    QSet<QString> identities;
    for (const ScriptEntry &entry : project.scripts)
        identities.insert(entry.identity());
    QStringList paths = m_library.imported();
    paths.removeIf(
        [&](const QString &listed) { return identities.contains(Library::identity(listed)); });
    m_library.setImported(paths);
    m_library.setFavourites(m_library.favourites() - identities);
    m_library.setHidden(m_library.hidden() - identities);
    ProjectGroups groups = m_groups.groups();
    // Assigning none takes the project out of its group.
    groups.assign(project.id, std::nullopt);
    m_groups.setGroups(groups);
}

void ProjectActions::followRename(const RenamedProject &renamed, const QString &oldProjectId)
{
    // Both sets are taken once, changed for all the scripts and stored after the loop. A favourite
    // /p/a.scad moved to /q/a.scad loses the old entry and gains the new identity; a script
    // without a mark gains none.
    QSet<QString> favourites = m_library.favourites();
    QSet<QString> hidden = m_library.hidden();
    for (const RenamedScript &script : renamed.scripts) {
        m_chat.moveThread(script.oldPath, script.newPath);
        const QString standard = QDir::cleanPath(script.oldPath);
        const QString identity = Library::identity(script.oldPath);
        for (QSet<QString> *marks : {&favourites, &hidden}) {
            // Both forms of the path go, whichever of them the set held.
            const bool hadStandard = marks->remove(standard);
            // Kept as its own statement: joined to the first removal by ||, it would be skipped
            // whenever that one succeeded, and the second form would stay behind.
            const bool hadIdentity = marks->remove(identity);
            if (hadStandard || hadIdentity)
                marks->insert(Library::identity(script.newPath));
        }
    }
    m_library.setFavourites(favourites);
    m_library.setHidden(hidden);
    ProjectGroups groups = m_groups.groups();
    // The group entry is found by the project's id from before the rename, which is why the caller
    // passes it separately.
    groups.followRename(oldProjectId, renamed.folder);
    m_groups.setGroups(groups);
}

void ProjectActions::setRenaming(const std::optional<Project> &project)
{
    changeField(this, m_renaming, project, &ProjectActions::renamingChanged);
}

void ProjectActions::setRenameName(const QString &name)
{
    changeField(this, m_renameName, name, &ProjectActions::renameNameChanged);
}
