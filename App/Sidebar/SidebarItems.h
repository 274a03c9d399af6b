#pragma once

#include "App/Sidebar/SidebarRow.h"
#include "App/Studio/LibraryLists.h"

#include "WexaCore/Support/TaskSlot.h"

#include <QAbstractListModel>
#include <QList>

#include <qcoro/qcorotask.h>

class LibraryGroups;
class LibraryModel;
class ScriptModel;

// The rows of the library sidebar as one flat list for a list view: Favourites, one section per
// group, then the projects in no group, each section under its header; a collapsed group shows
// its header alone. The rows follow the library: a change of its entries, marks, groups, search
// or order derives them anew on the thread pool (LibraryLists, from a copy of what they rest
// on), at most one derivation at a time; changes that come while one runs are taken together by
// the next, and only the newest result is shown, so typing never waits for a derivation. What a
// project row shows (open, loading, marks) is asked of the library at each read, so it is never
// stale; the rows repaint when the open script changes, and when repaint() says that a load began
// or settled. Used on the main thread.
class SidebarItems : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        kindRole = Qt::UserRole + 1, // SidebarRow::Kind as int
        subtitleRole,
        subtitleWarnsRole,
        subtitleHelpRole,
        statusRole, // ProjectRow::Status as int
        statusHelpRole,
        countRole, // the script count shown, 0 when none; a group's project count
        hiddenRole,
        favouriteRole,
        openRole,
        missingRole,
        thumbRole, // the thumbnail file's path, or empty
        opacityRole,
        collapsedRole,
    };

    // `groups` are the library's, whose sections the rows show; `script` is the open script,
    // whose row shows open; `home` the home folder that the subtitles shorten to "~".
    SidebarItems(const LibraryModel &library, const LibraryGroups &groups,
        const ScriptModel &script, QString home, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    const SidebarRow &row(int index) const { return m_rows.at(index); }

    // The lists the rows were made from: also the footer's counts.
    const LibraryLists &lists() const { return m_lists; }
    // Derives the rows anew from the library as it is now.
    void refresh();
    // Repaints the rows as they are: what they show changed, not which rows there are.
    void repaint();
    // The rows as the lists give them.
    static QList<SidebarRow> rowsOf(const LibraryLists &lists, const ProjectGroups &groups);

Q_SIGNALS:
    // A derivation was applied; the rows may be unchanged.
    void listed();

private:
    struct Derived
    {
        LibraryLists lists;
        QList<SidebarRow> rows;
    };

    // Derives the rows on the pool and shows them; while it runs, a change only hands out a newer
    // ticket, and the derivation starts again when it ends.
    QCoro::Task<> deriveTask(TaskSlot::Ticket ticket);
    QVariant projectData(const Project &project, int role) const;

    const LibraryModel &m_library;
    QString m_home;
    LibraryLists m_lists;
    QList<SidebarRow> m_rows;
    TaskSlot m_deriving;
};
