// The library half of the window model: the list of scripts, the sidebar's projects, the
// background listing, and the actions of the sidebar and its sheets.

#include "App/Studio/Studio.h"

#include "App/Studio/PoolResult.h"

#include "WexaCore/Library/Library.h"
#include "WexaCore/Library/LibraryScan.h"
#include "WexaCore/Library/ProjectList.h"
#include "WexaCore/Library/ProjectName.h"
#include "WexaCore/Library/ProjectRename.h"
#include "WexaCore/Library/ProjectScaffold.h"
#include "WexaCore/Support/UserDefaults.h"
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QDir>
#include <QFileInfo>

namespace {

// The list with the paths appended whose file it does not hold yet, by identity, in order.
QStringList withNewFiles(QStringList list, const QStringList &paths)
{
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

bool anyIn(const Project &project, const QSet<QString> &identities)
{
    return std::any_of(project.scripts.cbegin(), project.scripts.cend(),
        [&](const ScriptEntry &entry) { return identities.contains(entry.identity()); });
}

bool allIn(const Project &project, const QSet<QString> &identities)
{
    return std::all_of(project.scripts.cbegin(), project.scripts.cend(),
        [&](const ScriptEntry &entry) { return identities.contains(entry.identity()); });
}

bool holds(const Project &project, const QString &path)
{
    return std::any_of(project.scripts.cbegin(), project.scripts.cend(),
        [&](const ScriptEntry &entry) { return entry.path == path; });
}

bool holdsFile(const Project &project, const QString &path)
{
    return std::any_of(project.scripts.cbegin(), project.scripts.cend(),
        [&](const ScriptEntry &entry) { return Studio::same(entry.path, path); });
}

} // namespace

QList<Project> Studio::visibleProjects() const
{
    return m_projectSort.sorted(Library::filter(
        Library::projects(m_entries), m_search, m_favourites, m_hidden, m_showHidden));
}

QList<Project> Studio::favouriteProjects() const
{
    QList<Project> result;
    for (const Project &project : visibleProjects()) {
        if (anyIn(project, m_favourites))
            result.append(project);
    }
    return result;
}

QList<Project> Studio::otherProjects() const
{
    QList<Project> result;
    for (const Project &project : visibleProjects()) {
        if (!anyIn(project, m_favourites))
            result.append(project);
    }
    return result;
}

int Studio::hiddenProjects() const
{
    int count = 0;
    for (const Project &project : Library::projects(m_entries))
        count += allIn(project, m_hidden) ? 1 : 0;
    return count;
}

bool Studio::isFavourite(const Project &project) const
{
    return anyIn(project, m_favourites);
}

bool Studio::isHidden(const Project &project) const
{
    return allIn(project, m_hidden);
}

bool Studio::isOpen(const Project &project) const
{
    const std::optional<QString> path = m_loadingScript ? m_loadingScript : m_script;
    return path && holds(project, *path);
}

bool Studio::isLoading(const Project &project) const
{
    return m_loadingScript && holds(project, *m_loadingScript);
}

bool Studio::isImported(const Project &project) const
{
    return std::any_of(project.scripts.cbegin(), project.scripts.cend(),
        [this](const ScriptEntry &entry) { return isImported(entry.path); });
}

bool Studio::isImported(const QString &path) const
{
    const QString wanted = Library::identity(path);
    return std::any_of(m_imported.cbegin(), m_imported.cend(),
        [&](const QString &listed) { return Library::identity(listed) == wanted; });
}

std::optional<QString> Studio::thumb(const Project &project) const
{
    if (project.scripts.isEmpty())
        return std::nullopt;
    const auto found = m_thumbs.constFind(project.preferred().path);
    if (found == m_thumbs.cend())
        return std::nullopt;
    return *found;
}

int Studio::changedCount() const
{
    const ParamValues defaults = m_schema.defaults();
    int count = 0;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        const auto found = defaults.constFind(it.key());
        count += (found == defaults.cend() || !(*found == it.value())) ? 1 : 0;
    }
    return count;
}

void Studio::rescan()
{
    scanTask(m_scanSlot.begin(), m_imported);
}

void Studio::scanTask(TaskSlot::Ticket ticket, QStringList files)
{
    using Listing = std::pair<QList<ScriptEntry>, QHash<QString, QString>>;
    auto work = QtConcurrent::run([files, store = m_store] {
        QList<ScriptEntry> entries = Library::entries({}, files);
        QHash<QString, QString> thumbs = Library::thumbnails(entries, store);
        return Listing(std::move(entries), std::move(thumbs));
    });
    deliverQueued(std::move(work), this,
        [this, ticket](const Listing &listing) { applyListing(ticket, listing); });
}

void Studio::applyListing(const TaskSlot::Ticket &ticket,
    const std::pair<QList<ScriptEntry>, QHash<QString, QString>> &listing)
{
    if (!m_scanSlot.isCurrent(ticket))
        return;
    m_scanSlot.finish(ticket);
    change(m_entries, listing.first, &Studio::entriesChanged);
    change(m_thumbs, listing.second, &Studio::thumbsChanged);
    groupSamplesIfNeeded();
    Q_EMIT rescanned();
}

void Studio::add(const QStringList &paths)
{
    QStringList folders;
    for (const QString &path : paths) {
        if (Library::isDirectory(path))
            folders.append(path);
    }
    if (!folders.isEmpty())
        importFolders(folders);

    QStringList working = m_imported;
    std::optional<QString> pick;
    for (const QString &path : paths) {
        if (folders.contains(path) || QFileInfo(path).suffix().toLower() != QStringLiteral("scad"))
            continue;
        const QString identity = Library::identity(path);
        const auto listed = std::find_if(working.cbegin(), working.cend(),
            [&](const QString &p) { return Library::identity(p) == identity; });
        if (listed == working.cend())
            working.append(path);
        if (!pick) {
            const auto held = std::find_if(m_imported.cbegin(), m_imported.cend(),
                [&](const QString &p) { return Library::identity(p) == identity; });
            pick = held != m_imported.cend() ? *held : path;
        }
    }
    if (working.size() > m_imported.size())
        setImported(working);
    if (pick)
        open(*pick);
}

void Studio::importFolders(const QStringList &given)
{
    QStringList found;
    for (const QString &folder : given) {
        if (Library::isDirectory(folder))
            found += Library::imports(folder);
    }
    const QStringList working = withNewFiles(m_imported, found);
    setLibraryFolder(given.isEmpty() ? m_libraryFolder : given.first());
    if (working.size() <= m_imported.size()) {
        rescan();
        return;
    }
    setImported(working);
    if (!m_script && !found.isEmpty())
        open(found.first());
}

void Studio::include(const QString &folder)
{
    const QStringList working = withNewFiles(m_imported, Library::imports(folder));
    if (working.size() == m_imported.size())
        rescan();
    else
        setImported(working);
}

void Studio::closeScript()
{
    cancelScriptWork();
    m_openSlot.cancel();
    change(m_script, std::optional<QString>(), &Studio::scriptChanged);
    setSession(std::nullopt);
    setSourceError(std::nullopt);
    setSourceConflict(std::nullopt);
    m_checkTick.stop();
    m_checkSlot.cancel();
    setFindings({});
    change(m_editingAllowed, false, &Studio::editingAllowedChanged);
    change(m_schema, ScriptSchema::empty(), &Studio::schemaChanged);
    setValues({});
    setLog({});
    change(m_missingIncludes, QStringList(), &Studio::missingIncludesChanged);
    change(m_presets, ParameterSets::empty(), &Studio::presetsChanged);
    change(m_presetList, QList<Preset>(), &Studio::presetListChanged);
    change(m_presetMessage, std::optional<QString>(), &Studio::presetMessageChanged);
    change(m_runs, QList<Run>(), &Studio::runsChanged);
    change(m_currentRun, std::optional<Run>(), &Studio::currentRunChanged);
    showMesh(nullptr, std::nullopt);
    setStatus(Status::idle());
    setPicks({});
    setStageTool(std::nullopt);
    removeKey(QStringLiteral("lastScript"));
    settleLoad();
}

void Studio::startNewModel()
{
    QStringList names;
    for (const Project &project : Library::projects(m_entries))
        names.append(project.name);
    setNewModelName(ProjectName::suggestion(names, QStringLiteral("New Model")));
    change(m_newModelError, std::optional<QString>(), &Studio::newModelErrorChanged);
    setShowNewModel(true);
}

void Studio::createModel()
{
    QString created;
    try {
        created = ProjectScaffold::create(m_newModelName, m_libraryFolder);
    } catch (const TolvanError &error) {
        change(m_newModelError, std::optional<QString>(error.message()),
            &Studio::newModelErrorChanged);
        return;
    }
    include(QFileInfo(created).dir().absoluteFilePath(QStringLiteral("..")));
    setShowNewModel(false);
    open(created);
}

void Studio::renameProject()
{
    if (!m_renaming)
        return;
    const Project project = *m_renaming;
    const bool heldOpen = m_script && holds(project, *m_script);
    [](QPointer<Studio> self, Project project, bool heldOpen) -> QCoro::Task<> {
        if (heldOpen && !co_await self->canLeaveOpenScript(QStringLiteral("rename this project")))
            co_return;
        if (!self)
            co_return;
        RenamedProject renamed;
        try {
            renamed = Library::rename(project, self->m_renameName, self->m_store);
        } catch (const TolvanError &error) {
            self->change(self->m_renameError, std::optional<QString>(error.message()),
                &Studio::renameErrorChanged);
            co_return;
        }
        QStringList paths = self->m_imported;
        for (QString &path : paths) {
            for (const RenamedScript &script : std::as_const(renamed.scripts)) {
                if (QDir::cleanPath(path) == QDir::cleanPath(script.oldPath))
                    path = script.newPath;
            }
        }
        self->setImported(Library::unique(paths));
        self->followRename(renamed, project.id);
        self->setRenaming(std::nullopt);
        self->rescan();
        if (heldOpen)
            self->open(renamed.script);
    }(QPointer<Studio>(this), project, heldOpen);
}

void Studio::deleteProject(const Project &project)
{
    const bool heldOpen = m_script && holdsFile(project, *m_script);
    [](QPointer<Studio> self, Project project, bool heldOpen) -> QCoro::Task<> {
        if (heldOpen
            && !co_await self->canLeaveOpenScript(QStringLiteral("remove it from the list")))
            co_return;
        if (!self)
            co_return;
        self->forgetRows(project);
        self->rescan();
    }(QPointer<Studio>(this), project, heldOpen);
}

void Studio::locate(const Project &project, const QString &chosen)
{
    for (const ScriptEntry &script : project.scripts) {
        if (!isImported(script.path))
            continue;
        QStringList paths = m_imported;
        for (QString &path : paths) {
            if (same(path, script.path))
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
        if (m_defaults->stringValue(QStringLiteral("lastScript")) == script.path)
            removeKey(QStringLiteral("lastScript"));
        if (m_script == script.path)
            closeScript();
    }
    if (!isImported(chosen))
        setImported(m_imported + QStringList {chosen});
    open(chosen);
}

void Studio::toggleFavourite(const Project &project)
{
    QSet<QString> favourites = m_favourites;
    if (isFavourite(project)) {
        for (const ScriptEntry &entry : project.scripts)
            favourites.remove(entry.identity());
    } else if (!project.scripts.isEmpty()) {
        favourites.insert(project.preferred().identity());
    }
    setFavourites(favourites);
}

void Studio::hide(const Project &project)
{
    QSet<QString> hidden = m_hidden;
    for (const ScriptEntry &entry : project.scripts)
        hidden.insert(entry.identity());
    setHidden(hidden);
}

void Studio::unhide(const Project &project)
{
    QSet<QString> hidden = m_hidden;
    for (const ScriptEntry &entry : project.scripts)
        hidden.remove(entry.identity());
    setHidden(hidden);
}

void Studio::forget(const QString &path)
{
    QStringList paths = m_imported;
    paths.removeIf([&](const QString &listed) { return same(listed, path); });
    setImported(paths);
    const QString identity = Library::identity(path);
    QSet<QString> favourites = m_favourites;
    favourites.remove(identity);
    setFavourites(favourites);
    QSet<QString> hidden = m_hidden;
    hidden.remove(identity);
    setHidden(hidden);
    if (m_script && same(*m_script, path))
        closeScript();
}

void Studio::forgetRows(const Project &project)
{
    if (m_script && holds(project, *m_script))
        closeScript();
    QSet<QString> identities;
    for (const ScriptEntry &entry : project.scripts)
        identities.insert(entry.identity());
    QStringList paths = m_imported;
    paths.removeIf(
        [&](const QString &listed) { return identities.contains(Library::identity(listed)); });
    setImported(paths);
    setFavourites(m_favourites - identities);
    setHidden(m_hidden - identities);
    ProjectGroups groups = m_groups;
    groups.assign(project.id, std::nullopt);
    setGroups(groups);
}

void Studio::followRename(const RenamedProject &renamed, const QString &oldProjectId)
{
    QSet<QString> favourites = m_favourites;
    QSet<QString> hidden = m_hidden;
    for (const RenamedScript &script : renamed.scripts) {
        const QString standard = QDir::cleanPath(script.oldPath);
        const QString identity = Library::identity(script.oldPath);
        for (QSet<QString> *marks : {&favourites, &hidden}) {
            const bool had = marks->remove(standard) | marks->remove(identity);
            if (had)
                marks->insert(Library::identity(script.newPath));
        }
    }
    setFavourites(favourites);
    setHidden(hidden);
    ProjectGroups groups = m_groups;
    groups.followRename(oldProjectId, renamed.folder);
    setGroups(groups);
}
