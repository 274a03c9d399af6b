/*
 * Turns the library's lists into flat rows and answers the view's questions about them. Changes to
 * which rows there are go through refresh(), which derives lists and rows together on the pool and
 * applies them on the main thread; changes to how a row looks go through repaint(), which keeps
 * the rows and has the view read them again. m_deriving joins the two ends of a derivation: its
 * ticket tells whether the library changed while one was under way. listed() follows each applied
 * result.
 */
#include "App/Sidebar/SidebarItems.h"

#include "App/Sidebar/ProjectRow.h"
#include "App/Studio/LibraryGroups.h"
#include "App/Studio/LibraryModel.h"
#include "App/Studio/ScriptModel.h"

#include "WexaCore/Support/OffThread.h"

#include <QPointer>

// Sorts the signals by what they change: the first two loops lead to new rows, the three
// connections after them to a repaint. The first rows arrive with the derivation started at the
// end, so the list may still be empty when the constructor returns.
SidebarItems::SidebarItems(const LibraryModel &library, const LibraryGroups &groups,
    const ScriptModel &script, QString home, QObject *parent)
    : QAbstractListModel(parent)
    , m_library(library)
    , m_home(std::move(home))
{
    for (auto signal : {&LibraryModel::entriesChanged, &LibraryModel::favouritesChanged,
             &LibraryModel::hiddenChanged, &LibraryModel::showHiddenChanged,
             &LibraryModel::projectSortChanged, &LibraryModel::searchChanged})
        connect(&library, signal, this, &SidebarItems::refresh);
    for (auto signal : {&LibraryGroups::groupsChanged, &LibraryGroups::collapsedGroupsChanged})
        connect(&groups, signal, this, &SidebarItems::refresh);
    connect(&library, &LibraryModel::thumbsChanged, this, &SidebarItems::repaint);
    connect(&library, &LibraryModel::importedChanged, this, &SidebarItems::repaint);
    connect(&script, &ScriptModel::scriptChanged, this, &SidebarItems::repaint);
    refresh();
}

int SidebarItems::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// An empty list has no first and last index to name. No roles are given, which tells the view that
// all of them may have changed.
void SidebarItems::repaint()
{
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
}

void SidebarItems::refresh()
{
    // A derivation under way takes the change on when it ends: the newer ticket tells it so.
    const bool deriving = m_deriving.isRunning();
    // Has to come after the running state was read. Three changes during one derivation take three
    // tickets but start nothing; the running one finds its own outdated and starts a single
    // successor.
    const TaskSlot::Ticket ticket = m_deriving.begin();
    if (!deriving)
        deriveTask(ticket);
}

QCoro::Task<> SidebarItems::deriveTask(TaskSlot::Ticket ticket)
{
    // The object may be destroyed while the coroutine waits, so no member is touched after the
    // wait until this pointer has been checked.
    const QPointer<SidebarItems> self(this);
    // listSource() is called here, on the calling thread, and the pool works on the captured
    // result; rowsOf() is static for the same reason.
    auto deriving = OffThread::run([source = m_library.listSource()] {
        Derived derived;
        derived.lists = LibraryLists::of(source);
        derived.rows = rowsOf(derived.lists, source.groups);
        return derived;
    });
    Derived derived = co_await std::move(deriving);
    if (!self)
        co_return;
    // Changes came meanwhile: the next derivation takes them all together.
    if (!m_deriving.isCurrent(ticket)) {
        // The outdated result is dropped, and the new call reads the library afresh. Its new
        // ticket lets changes from here on be noticed in turn.
        deriveTask(m_deriving.begin());
        co_return;
    }
    // Finished before any signal goes out: a listener that calls refresh() then starts a
    // derivation, instead of leaving a ticket that nobody would check.
    m_deriving.finish(ticket);
    m_lists = std::move(derived.lists);
    // A reset costs the view its selection and persistent indexes, so equal rows are left alone.
    // The lists are replaced even then, since their counts can differ while the rows do not.
    if (derived.rows != m_rows) {
        beginResetModel();
        m_rows = std::move(derived.rows);
        endResetModel();
    }
    Q_EMIT listed();
}

// Sections without projects get no heading, but a group keeps its header. Two favourites, a
// collapsed group of three and four ungrouped projects give 1 + 2 + 1 + 1 + 4 = 9 rows.
QList<SidebarRow> SidebarItems::rowsOf(const LibraryLists &lists, const ProjectGroups &groups)
{
    QList<SidebarRow> rows;
    const auto addProjects = [&rows](const QList<Project> &projects) {
        for (const Project &project : projects)
            rows.append({SidebarRow::Kind::project, {}, 0, false, project});
    };
    if (!lists.favourites.isEmpty()) {
        rows.append({SidebarRow::Kind::heading, QStringLiteral("Favourites"), 0, false, {}});
        addProjects(lists.favourites);
    }
    for (const GroupSection &section : lists.sections) {
        // The count is taken from the section, so a collapsed header still tells how many projects
        // it holds.
        rows.append({SidebarRow::Kind::group, section.name, int(section.projects.size()),
            section.collapsed, {}});
        if (!section.collapsed)
            addProjects(section.projects);
    }
    // Projects that belong to a group are left out here, as their group's section stands for them
    // even when collapsed.
    QList<Project> ungrouped;
    for (const Project &project : lists.others) {
        if (!groups.group(project.id))
            ungrouped.append(project);
    }
    if (!ungrouped.isEmpty()) {
        rows.append({SidebarRow::Kind::heading,
            lists.favourites.isEmpty() ? QStringLiteral("Projects") : QStringLiteral("Others"), 0,
            false, {}});
        addProjects(ungrouped);
    }
    return rows;
}

// The kind is answered first because it holds for all rows and tells the delegate how to read the
// rest. Roles that do not fit a row give an empty QVariant, which reads as 0, false or an empty
// string.
QVariant SidebarItems::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SidebarRow &item = m_rows.at(index.row());
    if (role == kindRole)
        return int(item.kind);
    if (item.kind == SidebarRow::Kind::project)
        return projectData(item.project, role);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item.title;
    case Qt::ToolTipRole:
        if (item.kind == SidebarRow::Kind::group)
            return (item.collapsed ? QStringLiteral("Expand ") : QStringLiteral("Collapse "))
                + item.title;
        return {};
    case countRole:
        return item.kind == SidebarRow::Kind::group ? QVariant(item.count) : QVariant();
    case collapsedRole:
        return item.collapsed;
    default:
        return {};
    }
}

// Marks, status and thumbnail are looked up at each call and not stored in the row, which is why
// repaint() is enough when they change.
QVariant SidebarItems::projectData(const Project &project, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return project.name;
    case Qt::ToolTipRole:
        return ProjectRow::help(project);
    case subtitleRole:
        return ProjectRow::subtitle(project, m_home);
    case subtitleWarnsRole:
        return ProjectRow::subtitleWarns(project);
    case subtitleHelpRole:
        return ProjectRow::subtitleHelp(project, m_home);
    case statusRole:
        return int(ProjectRow::status(m_library, project));
    case statusHelpRole:
        return ProjectRow::statusHelp(ProjectRow::status(m_library, project), project);
    case countRole:
        return ProjectRow::shownCount(m_library, project);
    case hiddenRole:
        return m_library.isHidden(project);
    case favouriteRole:
        return m_library.isFavourite(project);
    case openRole:
        return m_library.isOpen(project);
    case missingRole:
        return project.missing();
    case thumbRole:
        // No thumbnail becomes an empty path, for which the delegate draws its cube.
        return m_library.thumb(project).value_or(QString());
    case opacityRole:
        return ProjectRow::opacity(m_library, project);
    default:
        return {};
    }
}
