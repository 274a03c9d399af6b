#pragma once

#include "App/Studio/GroupNaming.h"
#include "App/Studio/GroupSection.h"
#include "App/Studio/LibraryLists.h"

#include "WexaCore/Library/Project.h"
#include "WexaCore/Library/ProjectGroups.h"
#include "WexaCore/Library/ProjectRename.h"
#include "WexaCore/Library/ProjectSort.h"
#include "WexaCore/Library/ScriptEntry.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class Studio;

// The library: the scripts the user added, the sidebar's projects, marks and groups, the listing
// made off the main thread, and the sheets for a new model and a rename. Stored properties write
// their key on every assignment, also of an unchanged value; a change signal is sent only for a
// real change. Main thread only; reaches the open script and the settings through its Studio.
class LibraryModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList imported READ imported WRITE setImported NOTIFY importedChanged)
    Q_PROPERTY(
        QString libraryFolder READ libraryFolder WRITE setLibraryFolder NOTIFY libraryFolderChanged)
    Q_PROPERTY(
        QSet<QString> favourites READ favourites WRITE setFavourites NOTIFY favouritesChanged)
    Q_PROPERTY(QSet<QString> hidden READ hidden WRITE setHidden NOTIFY hiddenChanged)
    Q_PROPERTY(bool showHidden READ showHidden WRITE setShowHidden NOTIFY showHiddenChanged)
    Q_PROPERTY(
        ProjectSort projectSort READ projectSort WRITE setProjectSort NOTIFY projectSortChanged)
    Q_PROPERTY(ProjectGroups groups READ groups WRITE setGroups NOTIFY groupsChanged)
    Q_PROPERTY(QSet<QString> collapsedGroups READ collapsedGroups WRITE setCollapsedGroups NOTIFY
            collapsedGroupsChanged)
    Q_PROPERTY(std::optional<GroupNaming> namingGroup READ namingGroup WRITE setNamingGroup NOTIFY
            namingGroupChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QList<ScriptEntry> entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(QHash<QString, QString> thumbs READ thumbs NOTIFY thumbsChanged)
    Q_PROPERTY(bool showNewModel READ showNewModel WRITE setShowNewModel NOTIFY showNewModelChanged)
    Q_PROPERTY(
        QString newModelName READ newModelName WRITE setNewModelName NOTIFY newModelNameChanged)
    Q_PROPERTY(std::optional<QString> newModelError READ newModelError NOTIFY newModelErrorChanged)
    Q_PROPERTY(
        std::optional<Project> renaming READ renaming WRITE setRenaming NOTIFY renamingChanged)
    Q_PROPERTY(QString renameName READ renameName WRITE setRenameName NOTIFY renameNameChanged)
    Q_PROPERTY(std::optional<QString> renameError READ renameError NOTIFY renameErrorChanged)

public:
    explicit LibraryModel(Studio &studio);

    // --- Start-up: the stored lists and marks, the move of earlier settings, the samples.
    void readSettings();
    // Re-keys the marks and groups by path identity, once per installation. The spellings of
    // the known scripts (Library::spellings, which resolves links on disk) are made by the
    // caller, off the main thread; the marks are taken as they are now.
    void mergeIdentities(const QHash<QString, QSet<QString>> &spellings);
    void foldEarlierFolders(const QStringList &earlierFolders);
    // The library folders an earlier version kept ("folders"), which start-up folds into the
    // imported scripts; empty once they are folded.
    QStringList earlierFolders() const;
    // Whether the marks and groups are keyed by path identity already ("identityMerged").
    bool identitiesMerged() const;
    void installSamples();
    void settleLibraryFolder();

    // --- Stored properties
    const QStringList &imported() const { return m_imported; }
    // Also starts a new listing of the library.
    void setImported(const QStringList &paths);
    const QString &libraryFolder() const { return m_libraryFolder; }
    void setLibraryFolder(const QString &folder);
    const QSet<QString> &favourites() const { return m_favourites; }
    void setFavourites(const QSet<QString> &paths);
    const QSet<QString> &hidden() const { return m_hidden; }
    void setHidden(const QSet<QString> &paths);
    bool showHidden() const { return m_showHidden; }
    void setShowHidden(bool on);
    ProjectSort projectSort() const { return m_projectSort; }
    void setProjectSort(ProjectSort sort);
    const ProjectGroups &groups() const { return m_groups; }
    void setGroups(const ProjectGroups &groups);
    const QSet<QString> &collapsedGroups() const { return m_collapsedGroups; }
    void setCollapsedGroups(const QSet<QString> &names);
    const std::optional<GroupNaming> &namingGroup() const { return m_namingGroup; }
    void setNamingGroup(const std::optional<GroupNaming> &naming);
    const QString &search() const { return m_search; }
    void setSearch(const QString &text);
    const QList<ScriptEntry> &entries() const { return m_entries; }
    const QHash<QString, QString> &thumbs() const { return m_thumbs; }
    // A script's newest build has a new thumbnail file.
    void setThumb(const QString &script, const QString &file);

    // --- Derived lists of the sidebar, computed on every read. A view of a large library
    // derives them off the main thread from a copy of what they rest on.
    LibraryLists::Source listSource() const;
    QList<Project> visibleProjects() const;
    QList<Project> favouriteProjects() const;
    QList<Project> otherProjects() const;
    int hiddenProjects() const;
    QList<GroupSection> groupSections() const;
    bool isFavourite(const Project &project) const;
    bool isHidden(const Project &project) const;
    bool isOpen(const Project &project) const;
    bool isLoading(const Project &project) const;
    bool isImported(const Project &project) const;
    bool isImported(const QString &path) const;
    std::optional<QString> thumb(const Project &project) const;
    // The scripts of the open script's project.
    QList<ScriptEntry> projectScripts() const;

    // --- Actions
    // A new listing of `imported` off the main thread; a later one supersedes it.
    void rescan();
    // Dropped or handed-over files and folders: folders are imported, scripts added, and the
    // first script among them opened by the path the library holds for it.
    void add(const QStringList &paths);
    void importFolders(const QStringList &folders);
    // Files and folders from outside the window (a drop, the command line, a second start):
    // the folders are scanned off the main thread, taking at most maxReceivedPerFolder scripts
    // of each, the scripts join the library and the last one named is opened. Unlike an import,
    // this leaves the library folder as it is. Ends with receivedFiles().
    void receive(const QStringList &paths);
    static constexpr qsizetype maxReceivedPerFolder = 2000;
    // A folder or a ".scad" file (any case) on disk: what receive() takes in.
    static bool usable(const QString &path);
    // Adds the scripts of a folder (a new project) to the library.
    void include(const QString &folder);
    void startNewModel();
    void createModel();
    // Rename…: opens the rename sheet for the project, its name in the field and no error.
    void startRename(const Project &project);
    void renameProject();
    void deleteProject(const Project &project);
    // Find the File…: `chosen` replaces the project's missing scripts and is opened.
    void locate(const Project &project, const QString &chosen);
    void toggleFavourite(const Project &project);
    void hide(const Project &project);
    void unhide(const Project &project);
    void forget(const QString &path);
    void forgetRows(const Project &project);
    // After a rename: the marks, the groups and each moved script's chat follow the new paths.
    void followRename(const RenamedProject &renamed, const QString &oldProjectId);

    // --- Groups; create and rename throw ModelError with the sentence for the sheet.
    QString createGroup(const QString &typed);
    void renameGroup(const QString &oldName, const QString &typed);
    void toggleCollapsed(const QString &name);
    void deleteGroup(const QString &name);
    void assign(const Project &project, const std::optional<QString> &groupName);
    void groupSamplesIfNeeded();

    // --- Sheets
    bool showNewModel() const { return m_showNewModel; }
    void setShowNewModel(bool shown);
    const QString &newModelName() const { return m_newModelName; }
    void setNewModelName(const QString &name);
    const std::optional<QString> &newModelError() const { return m_newModelError; }
    const std::optional<Project> &renaming() const { return m_renaming; }
    void setRenaming(const std::optional<Project> &project);
    const QString &renameName() const { return m_renameName; }
    void setRenameName(const QString &name);
    const std::optional<QString> &renameError() const { return m_renameError; }

Q_SIGNALS:
    void importedChanged();
    void libraryFolderChanged();
    void favouritesChanged();
    void hiddenChanged();
    void showHiddenChanged();
    void projectSortChanged();
    void groupsChanged();
    void collapsedGroupsChanged();
    void namingGroupChanged();
    void searchChanged();
    void entriesChanged();
    void thumbsChanged();
    void showNewModelChanged();
    void newModelNameChanged();
    void newModelErrorChanged();
    void renamingChanged();
    void renameNameChanged();
    void renameErrorChanged();
    // A library listing was applied (also when nothing in it changed).
    void rescanned();
    // Files from outside were taken in; the script to open, if any, is being opened.
    void receivedFiles();

private:
    // The library's settings, each kept here only.
    static inline const QString foldersKey = QStringLiteral("folders");
    static inline const QString identityMergedKey = QStringLiteral("identityMerged");
    static inline const QString projectSortKey = QStringLiteral("projectSort");
    static inline const QString importedKey = QStringLiteral("imported");
    static inline const QString favouritesKey = QStringLiteral("favourites");
    static inline const QString hiddenKey = QStringLiteral("hidden");
    static inline const QString showHiddenKey = QStringLiteral("showHidden");
    static inline const QString projectGroupsKey = QStringLiteral("projectGroups");
    static inline const QString collapsedGroupsKey = QStringLiteral("collapsedGroups");
    static inline const QString samplesInstalledKey = QStringLiteral("samplesInstalled");
    static inline const QString samplesImportedKey = QStringLiteral("samplesImported");
    static inline const QString libraryFolderKey = QStringLiteral("libraryFolder");
    static inline const QString samplesGroupedKey = QStringLiteral("samplesGrouped");

    // setImported without the write: for a list the store holds already.
    void showImported(const QStringList &paths);
    QCoro::Task<> scanTask(TaskSlot::Ticket ticket, QStringList files);
    QCoro::Task<> receiveTask(TaskSlot::Ticket ticket, QStringList paths);
    QCoro::Task<> renameTask(Project project, bool heldOpen);
    QCoro::Task<> deleteTask(Project project, bool heldOpen);
    void storeGroups();
    void storeCollapsedGroups();
    QString samplesFolder() const;

    Studio &m_studio;
    QStringList m_imported;
    QString m_libraryFolder;
    QSet<QString> m_favourites;
    QSet<QString> m_hidden;
    bool m_showHidden = false;
    ProjectSort m_projectSort;
    ProjectGroups m_groups;
    QSet<QString> m_collapsedGroups;
    std::optional<GroupNaming> m_namingGroup;
    QString m_search;
    QList<ScriptEntry> m_entries;
    QHash<QString, QString> m_thumbs;
    bool m_showNewModel = false;
    QString m_newModelName;
    std::optional<QString> m_newModelError;
    std::optional<Project> m_renaming;
    QString m_renameName;
    std::optional<QString> m_renameError;
};
