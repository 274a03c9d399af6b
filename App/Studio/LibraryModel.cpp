// The library's stored properties, the start-up steps that read and move them, the derived lists
// of the sidebar, and the listing made off the main thread.

#include "App/Studio/LibraryModel.h"

#include "App/Studio/ChangeField.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/SettingsWriter.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Library/Library.h"
#include "WexaCore/Library/LibraryScan.h"
#include "WexaCore/Library/ProjectList.h"
#include "WexaCore/Library/Samples.h"
#include "WexaCore/Support/OffThread.h"
#include "WexaCore/Support/UserDefaults.h"

namespace {

QSet<QString> toSet(const QStringList &list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

} // namespace

LibraryModel::LibraryModel(Studio &studio)
    : QObject(&studio)
    , m_studio(studio)
{
    const UserDefaults &defaults = studio.settings().defaults();
    m_libraryFolder = studio.environment().home + QStringLiteral("/Documents/Tolvan");
    // Read on the way, not written back.
    m_projectSort
        = ProjectSort::fromRawValue(defaults.stringValue(projectSortKey).value_or(QString()))
              .value_or(ProjectSort::name);
}

QString LibraryModel::samplesFolder() const
{
    return m_studio.environment().home + QStringLiteral("/Documents/Tolvan/Samples");
}

void LibraryModel::readSettings()
{
    const UserDefaults &defaults = m_studio.settings().defaults();
    // The library is the largest setting: a stored list is taken as it is rather than turned
    // into JSON again, which would cost the first frame of every start. Only a value of another
    // type is replaced.
    if (const auto imported = defaults.stringListValue(importedKey))
        showImported(*imported);
    else
        setImported({});
    setFavourites(toSet(defaults.stringListValue(favouritesKey).value_or(QStringList())));
    setHidden(toSet(defaults.stringListValue(hiddenKey).value_or(QStringList())));
    setShowHidden(defaults.boolValue(showHiddenKey).value_or(false));
    if (const auto stored = defaults.jsonValue(projectGroupsKey); stored && stored->isObject()) {
        if (auto groups = ProjectGroups::fromJson(stored->toObject())) {
            groups->removeEmptyGroups();
            setGroups(*groups);
        }
    }
    setCollapsedGroups(toSet(defaults.stringListValue(collapsedGroupsKey).value_or(QStringList())));
}

void LibraryModel::mergeIdentities(const QHash<QString, QSet<QString>> &spellings)
{
    m_hidden = Library::hiding(m_hidden, spellings);
    QSet<QString> favourites;
    for (const QString &path : std::as_const(m_favourites))
        favourites.insert(Library::identity(path));
    m_favourites = favourites;
    m_groups.canonicalise();
    Q_EMIT hiddenChanged();
    Q_EMIT favouritesChanged();
    Q_EMIT groupsChanged();
    SettingsWriter &settings = m_studio.settings();
    settings.batch([&] {
        settings.writeStringList(hiddenKey, m_hidden.values());
        settings.writeStringList(favouritesKey, m_favourites.values());
        storeGroups();
        settings.writeBool(identityMergedKey, true);
    });
}

void LibraryModel::foldEarlierFolders(const QStringList &earlierFolders)
{
    QStringList found;
    for (const QString &folder : earlierFolders)
        found += Library::scan(folder);
    setImported(Library::unique(found + m_imported));
    m_studio.settings().remove(foldersKey);
}

QStringList LibraryModel::earlierFolders() const
{
    return m_studio.settings().defaults().stringListValue(foldersKey).value_or(QStringList());
}

bool LibraryModel::identitiesMerged() const
{
    return m_studio.settings().defaults().boolValue(identityMergedKey).value_or(false);
}

void LibraryModel::installSamples()
{
    SettingsWriter &settings = m_studio.settings();
    const QString samples = samplesFolder();
    if (!settings.defaults().boolValue(samplesInstalledKey).value_or(false)) {
        Samples::install(samples);
        settings.writeBool(samplesInstalledKey, true);
    }
    if (!settings.defaults().boolValue(samplesImportedKey).value_or(false)) {
        const QStringList found = Library::imports(samples);
        if (!found.isEmpty()) {
            setImported(Library::unique(m_imported + found));
            settings.writeBool(samplesImportedKey, true);
        }
    }
}

void LibraryModel::settleLibraryFolder()
{
    if (const auto stored = m_studio.settings().defaults().stringValue(libraryFolderKey))
        setLibraryFolder(*stored);
    else if (!m_imported.isEmpty())
        setLibraryFolder(Library::project(m_imported.first()).folder);
    else
        setLibraryFolder(m_studio.environment().home + QStringLiteral("/Documents/Tolvan"));
}

void LibraryModel::setImported(const QStringList &paths)
{
    showImported(paths);
    m_studio.settings().writeStringList(importedKey, m_imported);
}

void LibraryModel::showImported(const QStringList &paths)
{
    changeField(this, m_imported, paths, &LibraryModel::importedChanged);
    rescan();
}

void LibraryModel::setLibraryFolder(const QString &folder)
{
    changeField(this, m_libraryFolder, folder, &LibraryModel::libraryFolderChanged);
    m_studio.settings().writeString(libraryFolderKey, m_libraryFolder);
}

void LibraryModel::setFavourites(const QSet<QString> &paths)
{
    changeField(this, m_favourites, paths, &LibraryModel::favouritesChanged);
    m_studio.settings().writeStringList(favouritesKey, m_favourites.values());
}

void LibraryModel::setHidden(const QSet<QString> &paths)
{
    changeField(this, m_hidden, paths, &LibraryModel::hiddenChanged);
    m_studio.settings().writeStringList(hiddenKey, m_hidden.values());
}

void LibraryModel::setShowHidden(bool on)
{
    changeField(this, m_showHidden, on, &LibraryModel::showHiddenChanged);
    m_studio.settings().writeBool(showHiddenKey, on);
}

void LibraryModel::setProjectSort(ProjectSort sort)
{
    changeField(this, m_projectSort, sort, &LibraryModel::projectSortChanged);
    m_studio.settings().writeString(projectSortKey, sort.rawValue());
}

void LibraryModel::setGroups(const ProjectGroups &groups)
{
    changeField(this, m_groups, groups, &LibraryModel::groupsChanged);
    storeGroups();
}

void LibraryModel::storeGroups()
{
    m_studio.settings().writeJson(projectGroupsKey, m_groups.toJson());
}

void LibraryModel::setCollapsedGroups(const QSet<QString> &names)
{
    changeField(this, m_collapsedGroups, names, &LibraryModel::collapsedGroupsChanged);
    storeCollapsedGroups();
}

void LibraryModel::storeCollapsedGroups()
{
    m_studio.settings().writeStringList(collapsedGroupsKey, m_collapsedGroups.values());
}

void LibraryModel::setNamingGroup(const std::optional<GroupNaming> &naming)
{
    changeField(this, m_namingGroup, naming, &LibraryModel::namingGroupChanged);
}

void LibraryModel::setSearch(const QString &text)
{
    changeField(this, m_search, text, &LibraryModel::searchChanged);
}

LibraryLists::Source LibraryModel::listSource() const
{
    return {m_entries, m_search, m_favourites, m_hidden, m_showHidden, m_projectSort, m_groups,
        m_collapsedGroups};
}

QList<Project> LibraryModel::visibleProjects() const
{
    return LibraryLists::of(listSource()).visible;
}

QList<Project> LibraryModel::favouriteProjects() const
{
    return LibraryLists::of(listSource()).favourites;
}

QList<Project> LibraryModel::otherProjects() const
{
    return LibraryLists::of(listSource()).others;
}

int LibraryModel::hiddenProjects() const
{
    return LibraryLists::of(listSource()).hidden;
}

QList<GroupSection> LibraryModel::groupSections() const
{
    return LibraryLists::of(listSource()).sections;
}

bool LibraryModel::isFavourite(const Project &project) const
{
    return LibraryLists::isFavourite(project, m_favourites);
}

bool LibraryModel::isHidden(const Project &project) const
{
    return LibraryLists::isHidden(project, m_hidden);
}

bool LibraryModel::isOpen(const Project &project) const
{
    const std::optional<QString> path
        = m_studio.loadingScript() ? m_studio.loadingScript() : m_studio.scriptModel().script();
    return path && project.holds(*path);
}

bool LibraryModel::isLoading(const Project &project) const
{
    const std::optional<QString> &loading = m_studio.loadingScript();
    return loading && project.holds(*loading);
}

bool LibraryModel::isImported(const Project &project) const
{
    return std::any_of(project.scripts.cbegin(), project.scripts.cend(),
        [this](const ScriptEntry &entry) { return isImported(entry.path); });
}

bool LibraryModel::isImported(const QString &path) const
{
    const QString wanted = Library::identity(path);
    return std::any_of(m_imported.cbegin(), m_imported.cend(),
        [&](const QString &listed) { return Library::identity(listed) == wanted; });
}

std::optional<QString> LibraryModel::thumb(const Project &project) const
{
    if (project.scripts.isEmpty())
        return std::nullopt;
    const auto found = m_thumbs.constFind(project.preferred().path);
    if (found == m_thumbs.cend())
        return std::nullopt;
    return *found;
}

QList<ScriptEntry> LibraryModel::projectScripts() const
{
    const std::optional<QString> &script = m_studio.scriptModel().script();
    if (!script)
        return {};
    const QString id = Library::projectFolder(*script).value_or(*script);
    for (const Project &project : Library::projects(m_entries)) {
        if (project.id == id)
            return project.scripts;
    }
    return {};
}

void LibraryModel::setThumb(const QString &script, const QString &file)
{
    QHash<QString, QString> thumbs = m_thumbs;
    thumbs.insert(script, file);
    changeField(this, m_thumbs, thumbs, &LibraryModel::thumbsChanged);
}

void LibraryModel::rescan()
{
    scanTask(m_studio.tasks().scan.begin(), m_imported);
}

QCoro::Task<> LibraryModel::scanTask(TaskSlot::Ticket ticket, QStringList files)
{
    const TaskSlot::Frame frame(ticket);
    using Listing = std::pair<QList<ScriptEntry>, QHash<QString, QString>>;
    auto listing = OffThread::run([files, store = m_studio.store()] {
        QList<ScriptEntry> entries = Library::entries({}, files);
        QHash<QString, QString> thumbs = Library::thumbnails(entries, store);
        return Listing(std::move(entries), std::move(thumbs));
    });
    const Listing listed = co_await std::move(listing);
    // Replaced by a later listing, or the window model is gone.
    if (ticket.isCancelled())
        co_return;
    m_studio.tasks().scan.finish(ticket);
    changeField(this, m_entries, listed.first, &LibraryModel::entriesChanged);
    changeField(this, m_thumbs, listed.second, &LibraryModel::thumbsChanged);
    groupSamplesIfNeeded();
    Q_EMIT rescanned();
}
