/*
 * Keeps the library's list of scripts with its marks and view choices, and turns that list into
 * the entries the sidebar shows. A changed list is stored and starts a scan, which reads entries
 * and thumbnails off the main thread and then replaces both. The list getters work everything out
 * again from the current state on each call. At start-up readSettings must run before the steps
 * that build on m_imported, or they would store a list without the saved paths.
 */
#include "App/Studio/LibraryModel.h"

#include "App/Studio/ChangeField.h"
#include "App/Studio/LibraryGroups.h"
#include "App/Studio/SettingsWriter.h"
#include "App/Studio/StudioTasks.h"

#include "WexaCore/Library/Library.h"
#include "WexaCore/Library/LibraryScan.h"
#include "WexaCore/Library/ProjectList.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Library/Samples.h"
#include "WexaCore/Support/OffThread.h"
#include "WexaCore/Support/UserDefaults.h"

namespace {

// A list with repeats yields each path once; the order is lost.
QSet<QString> markSet(const QStringList &list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

// The list with the paths appended whose file it does not hold yet, by identity, in order.
QStringList withNewFiles(QStringList list, const QStringList &paths)
{
    // Seeded with the files already listed, then extended in the loop, so two spellings of one new
    // file in `paths` add only the first.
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

} // namespace

// Takes the two script lookups as functions, called anew at each question, so the model keeps no
// copy of the loading or open path that could grow stale.
LibraryModel::LibraryModel(SettingsWriter &settings, StudioTasks &tasks, const RunStore &store,
    LibraryGroups &groups, QString home, std::function<std::optional<QString>()> loadingScript,
    std::function<std::optional<QString>()> openScript, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_tasks(tasks)
    , m_store(store)
    , m_groups(groups)
    , m_home(std::move(home))
    , m_loadingScript(std::move(loadingScript))
    , m_openScript(std::move(openScript))
{
    const UserDefaults &defaults = settings.defaults();
    // A starting value only, set without a signal or a write; settleLibraryFolder decides the
    // folder later.
    m_libraryFolder = m_home + QStringLiteral("/Documents/Tolvan");
    // Read on the way, not written back.
    m_projectSort
        = ProjectSort::fromRawValue(defaults.stringValue(projectSortKey).value_or(QString()))
              .value_or(ProjectSort::name);
}

QString LibraryModel::samplesFolder() const
{
    return m_home + QStringLiteral("/Documents/Tolvan/Samples");
}

// Restores the list and the marks. showImported already starts a scan, so the first listing is
// under way before the marks are read.
void LibraryModel::readSettings()
{
    const UserDefaults &defaults = m_settings.defaults();
    // The library is the largest setting: a stored list is taken as it is rather than turned
    // into JSON again, which would cost the first frame of every start. Only a value of another
    // type is replaced.
    if (const auto imported = defaults.stringListValue(importedKey))
        showImported(*imported);
    else
        setImported({});
    setFavourites(markSet(defaults.stringListValue(favouritesKey).value_or(QStringList())));
    setHidden(markSet(defaults.stringListValue(hiddenKey).value_or(QStringList())));
    setShowHidden(defaults.boolValue(showHiddenKey).value_or(false));
}

// Rewrites the hidden and favourite marks so that different spellings of a file share one
// identity. The members are assigned directly instead of through their setters, which would each
// write a setting outside the batch.
void LibraryModel::mergeIdentities(const QHash<QString, QSet<QString>> &spellings)
{
    m_hidden = Library::hiding(m_hidden, spellings);
    QSet<QString> favourites;
    for (const QString &path : std::as_const(m_favourites))
        favourites.insert(Library::identity(path));
    m_favourites = favourites;
    Q_EMIT hiddenChanged();
    Q_EMIT favouritesChanged();
    // The flag that the merge is done is written in the same batch as the merged marks and groups,
    // after them.
    m_settings.batch([&] {
        m_settings.writeStringList(hiddenKey, m_hidden.values());
        m_settings.writeStringList(favouritesKey, m_favourites.values());
        m_groups.canonicalise();
        m_settings.writeBool(identityMergedKey, true);
    });
}

// Turns the earlier setting of whole folders into single scripts at the front of the list. The old
// key is removed only after the new list is stored; a script that was listed already is not
// doubled, as the joined list goes through unique.
void LibraryModel::foldEarlierFolders(const QStringList &earlierFolders)
{
    QStringList found;
    for (const QString &folder : earlierFolders)
        found += Library::scan(folder);
    setImported(Library::unique(found + m_imported));
    m_settings.remove(foldersKey);
}

QStringList LibraryModel::earlierFolders() const
{
    return m_settings.defaults().stringListValue(foldersKey).value_or(QStringList());
}

bool LibraryModel::identitiesMerged() const
{
    return m_settings.defaults().boolValue(identityMergedKey).value_or(false);
}

// Two flags keep two steps apart: copying the samples to disk and listing them. With the first set
// and the second not, nothing is copied again and only the listing is tried.
void LibraryModel::installSamples()
{
    const QString samples = samplesFolder();
    if (!m_settings.defaults().boolValue(samplesInstalledKey).value_or(false)) {
        Samples::install(samples);
        m_settings.writeBool(samplesInstalledKey, true);
    }
    if (!m_settings.defaults().boolValue(samplesImportedKey).value_or(false)) {
        const QStringList found = Library::imports(samples);
        // An empty folder leaves the flag unset, so the next call looks again.
        if (!found.isEmpty()) {
            setImported(Library::unique(m_imported + found));
            m_settings.writeBool(samplesImportedKey, true);
        }
    }
}

// Uses the stored folder, else the project folder of the first listed script, else the default.
// Needs m_imported filled, or the second choice is passed over. The result is stored in each case,
// so later starts take the first branch.
void LibraryModel::settleLibraryFolder()
{
    if (const auto stored = m_settings.defaults().stringValue(libraryFolderKey))
        setLibraryFolder(*stored);
    else if (!m_imported.isEmpty())
        setLibraryFolder(Library::project(m_imported.first()).folder);
    else
        setLibraryFolder(m_home + QStringLiteral("/Documents/Tolvan"));
}

// Stores the list after showing it. Each call also starts a scan, even with an unchanged list, so
// callers need no rescan of their own for the entries to follow.
void LibraryModel::setImported(const QStringList &paths)
{
    showImported(paths);
    m_settings.writeStringList(importedKey, m_imported);
}

// The part of setImported without the write, for a list that has just come from the settings.
void LibraryModel::showImported(const QStringList &paths)
{
    changeField(this, m_imported, paths, &LibraryModel::importedChanged);
    rescan();
}

// The write follows even when the folder is unchanged; that is how a folder worked out at start-up
// becomes a stored one.
void LibraryModel::setLibraryFolder(const QString &folder)
{
    changeField(this, m_libraryFolder, folder, &LibraryModel::libraryFolderChanged);
    m_settings.writeString(libraryFolderKey, m_libraryFolder);
}

void LibraryModel::setFavourites(const QSet<QString> &paths)
{
    changeField(this, m_favourites, paths, &LibraryModel::favouritesChanged);
    m_settings.writeStringList(favouritesKey, m_favourites.values());
}

void LibraryModel::setHidden(const QSet<QString> &paths)
{
    changeField(this, m_hidden, paths, &LibraryModel::hiddenChanged);
    m_settings.writeStringList(hiddenKey, m_hidden.values());
}

void LibraryModel::setShowHidden(bool on)
{
    changeField(this, m_showHidden, on, &LibraryModel::showHiddenChanged);
    m_settings.writeBool(showHiddenKey, on);
}

void LibraryModel::setProjectSort(ProjectSort sort)
{
    changeField(this, m_projectSort, sort, &LibraryModel::projectSortChanged);
    m_settings.writeString(projectSortKey, sort.rawValue());
}

// Not written to the settings, so a search lasts only as long as the model.
void LibraryModel::setSearch(const QString &text)
{
    changeField(this, m_search, text, &LibraryModel::searchChanged);
}

// Copies all that the lists rest on, so LibraryLists::of can work on the result on another thread
// while this model changes. The order must match the fields of Source, as they are filled by
// position.
LibraryLists::Source LibraryModel::listSource() const
{
    return {m_entries, m_search, m_favourites, m_hidden, m_showHidden, m_projectSort,
        m_groups.groups(), m_groups.collapsedGroups()};
}

// Builds all the lists to return one of them, as do the four getters below; a caller that needs
// several does better with one LibraryLists::of(listSource()).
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

// A script being loaded takes precedence over the open one, so the selection moves to the new
// project as soon as loading starts. While b loads over an open a, only the project that holds b
// is open.
bool LibraryModel::isOpen(const Project &project) const
{
    const std::optional<QString> loading = m_loadingScript();
    const std::optional<QString> path = loading ? loading : m_openScript();
    return path && project.holds(*path);
}

bool LibraryModel::isLoading(const Project &project) const
{
    const std::optional<QString> loading = m_loadingScript();
    return loading && project.holds(*loading);
}

// One listed script is enough for the project to count.
bool LibraryModel::isImported(const Project &project) const
{
    return std::any_of(project.scripts.cbegin(), project.scripts.cend(),
        [this](const ScriptEntry &entry) { return isImported(entry.path); });
}

bool LibraryModel::isImported(const QString &path) const
{
    // Resolved once, outside the search; each listed path is resolved as it is compared.
    const QString wanted = Library::identity(path);
    return std::any_of(m_imported.cbegin(), m_imported.cend(),
        [&](const QString &listed) { return Library::identity(listed) == wanted; });
}

std::optional<QString> LibraryModel::thumb(const Project &project) const
{
    // Checked first, because preferred() needs a script to choose.
    if (project.scripts.isEmpty())
        return std::nullopt;
    // Thumbnails are keyed by the path as listed, not by identity.
    const auto found = m_thumbs.constFind(project.preferred().path);
    if (found == m_thumbs.cend())
        return std::nullopt;
    return *found;
}

// The scripts of the project that holds the open one, from the last listing. Empty when no script
// is open or the listing does not hold its project.
QList<ScriptEntry> LibraryModel::projectScripts() const
{
    const std::optional<QString> script = m_openScript();
    if (!script)
        return {};
    // A script outside a project folder stands for itself, and its own path serves as the id.
    const QString id = Library::projectFolder(*script).value_or(*script);
    for (const Project &project : Library::projects(m_entries)) {
        if (project.id == id)
            return project.scripts;
    }
    return {};
}

// Changes one thumbnail without a scan. The edit is made on a copy so changeField can tell old
// from new; the next finished listing replaces the whole table.
void LibraryModel::setThumb(const QString &script, const QString &file)
{
    QHash<QString, QString> thumbs = m_thumbs;
    thumbs.insert(script, file);
    changeField(this, m_thumbs, thumbs, &LibraryModel::thumbsChanged);
}

void LibraryModel::rescan()
{
    // Begins a new ticket for each scan, which cancels the claim of one still running. The list is
    // passed by value, so later changes to m_imported do not reach the scan.
    scanTask(m_tasks.scan.begin(), m_imported);
}

// Lists the scripts and finds their thumbnails on another thread, then publishes both on return.
// Groups the samples before `rescanned` goes out, so its receivers see them in their group.
QCoro::Task<> LibraryModel::scanTask(TaskSlot::Ticket ticket, QStringList files)
{
    const TaskSlot::Frame frame(ticket);
    using Listing = std::pair<QList<ScriptEntry>, QHash<QString, QString>>;
    // The work holds copies of the file list and the store and no pointer to this model, which may
    // be gone before it ends.
    auto listing = OffThread::run([files, store = m_store] {
        QList<ScriptEntry> entries = Library::entries({}, files);
        QHash<QString, QString> thumbs = Library::thumbnails(entries, store);
        return Listing(std::move(entries), std::move(thumbs));
    });
    const Listing listed = co_await std::move(listing);
    // Replaced by a later listing, or the window model is gone.
    if (ticket.isCancelled())
        co_return;
    m_tasks.scan.finish(ticket);
    // Reached only by the current scan: an older one that finishes late has returned above, so it
    // cannot overwrite newer entries.
    changeField(this, m_entries, listed.first, &LibraryModel::entriesChanged);
    changeField(this, m_thumbs, listed.second, &LibraryModel::thumbsChanged);
    m_groups.groupSamplesIfNeeded(m_entries, samplesFolder());
    Q_EMIT rescanned();
}

void LibraryModel::include(const QString &folder)
{
    includeScripts(Library::imports(folder));
}

// Returns true when the list grew. Otherwise the scripts were all listed, or none were given, and
// a rescan picks up what changed in the files themselves.
bool LibraryModel::includeScripts(const QStringList &scripts)
{
    const QStringList working = withNewFiles(m_imported, scripts);
    if (working.size() == m_imported.size()) {
        rescan();
        return false;
    }
    setImported(working);
    return true;
}

void LibraryModel::toggleFavourite(const Project &project)
{
    QSet<QString> favourites = m_favourites;
    // Marks may sit on any script of the project, not just the preferred one, so the way back
    // removes them all. After marking through a.scad, a change of preferred script to b.scad does
    // not leave a mark behind.
    if (isFavourite(project)) {
        for (const ScriptEntry &entry : project.scripts)
            favourites.remove(entry.identity());
    } else if (!project.scripts.isEmpty()) {
        favourites.insert(project.preferred().identity());
    }
    setFavourites(favourites);
}

// Marks every script, as one unmarked script keeps the project visible; a script that joins the
// project later therefore brings it back.
void LibraryModel::hide(const Project &project)
{
    QSet<QString> hidden = m_hidden;
    for (const ScriptEntry &entry : project.scripts)
        hidden.insert(entry.identity());
    setHidden(hidden);
}

// Removing the mark from one script would already show the project, but the rest would keep theirs
// and could hide it again once that script is gone.
void LibraryModel::unhide(const Project &project)
{
    QSet<QString> hidden = m_hidden;
    for (const ScriptEntry &entry : project.scripts)
        hidden.remove(entry.identity());
    setHidden(hidden);
}
