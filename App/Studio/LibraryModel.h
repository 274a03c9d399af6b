#pragma once

#include "App/Studio/GroupSection.h"
#include "App/Studio/LibraryLists.h"

#include "WexaCore/Library/Project.h"
#include "WexaCore/Library/ProjectSort.h"
#include "WexaCore/Library/ScriptEntry.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class LibraryGroups;
class RunStore;
class SettingsWriter;
struct StudioTasks;

// The library: the scripts the user added, the sidebar's projects and marks, the lists derived
// from them with the groups, and the listing made off the main thread. Stored properties write
// their key on every assignment, also of an unchanged value; a change signal is sent only for a
// real change. Main thread only.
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
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QList<ScriptEntry> entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(QHash<QString, QString> thumbs READ thumbs NOTIFY thumbsChanged)

public:
    // `home` is the home folder the library folder and the samples lie in; `loadingScript` is
    // the script being read until its load has settled, and `openScript` the open script.
    LibraryModel(SettingsWriter &settings, StudioTasks &tasks, const RunStore &store,
        LibraryGroups &groups, QString home, std::function<std::optional<QString>()> loadingScript,
        std::function<std::optional<QString>()> openScript, QObject *parent = nullptr);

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
    // Adds the scripts of a folder (a new project) to the library.
    void include(const QString &folder);
    // Adds the scripts the library does not hold yet (by identity, in order), or lists the
    // library again when it holds them all; true when any was added.
    bool includeScripts(const QStringList &scripts);
    void toggleFavourite(const Project &project);
    void hide(const Project &project);
    void unhide(const Project &project);

Q_SIGNALS:
    void importedChanged();
    void libraryFolderChanged();
    void favouritesChanged();
    void hiddenChanged();
    void showHiddenChanged();
    void projectSortChanged();
    void searchChanged();
    void entriesChanged();
    void thumbsChanged();
    // A library listing was applied (also when nothing in it changed).
    void rescanned();

private:
    // The library's settings, each kept here only.
    static inline const QString foldersKey = QStringLiteral("folders");
    static inline const QString identityMergedKey = QStringLiteral("identityMerged");
    static inline const QString projectSortKey = QStringLiteral("projectSort");
    static inline const QString importedKey = QStringLiteral("imported");
    static inline const QString favouritesKey = QStringLiteral("favourites");
    static inline const QString hiddenKey = QStringLiteral("hidden");
    static inline const QString showHiddenKey = QStringLiteral("showHidden");
    static inline const QString samplesInstalledKey = QStringLiteral("samplesInstalled");
    static inline const QString samplesImportedKey = QStringLiteral("samplesImported");
    static inline const QString libraryFolderKey = QStringLiteral("libraryFolder");

    // setImported without the write: for a list the store holds already.
    void showImported(const QStringList &paths);
    QCoro::Task<> scanTask(TaskSlot::Ticket ticket, QStringList files);
    QString samplesFolder() const;

    SettingsWriter &m_settings;
    StudioTasks &m_tasks;
    const RunStore &m_store;
    LibraryGroups &m_groups;
    QString m_home;
    std::function<std::optional<QString>()> m_loadingScript;
    std::function<std::optional<QString>()> m_openScript;
    QStringList m_imported;
    QString m_libraryFolder;
    QSet<QString> m_favourites;
    QSet<QString> m_hidden;
    bool m_showHidden = false;
    ProjectSort m_projectSort;
    QString m_search;
    QList<ScriptEntry> m_entries;
    QHash<QString, QString> m_thumbs;
};
