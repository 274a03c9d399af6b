/*
 * Builds the column from top to bottom, then wires it so that a change goes round in one
 * direction: a control sets the library, and the library's change signal comes back through a
 * follow method that sets the control. A click or right click in the list is turned into a
 * SidebarRow by its index, and the row's kind decides between folding a group, opening a script
 * and filling a menu. The row model has to exist before the list and the footer that use it, and
 * the follow calls end the constructor because they touch widgets made earlier.
 */
#include "App/Sidebar/LibrarySidebar.h"

#include "App/Sidebar/EmptyState.h"
#include "App/Sidebar/GroupHeaderMenu.h"
#include "App/Sidebar/LibraryPanels.h"
#include "App/Sidebar/LibrarySheets.h"
#include "App/Sidebar/ProjectRowMenu.h"
#include "App/Sidebar/SidebarDelegate.h"
#include "App/Sidebar/SidebarFooter.h"
#include "App/Sidebar/SidebarItems.h"
#include "App/Studio/BatchModel.h"
#include "App/Studio/LibraryGroups.h"
#include "App/Studio/LibraryModel.h"
#include "App/Studio/NewModelForm.h"
#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One half of the Visible/All switch. The expanding width policy lets the two halves share the
// width of their container.
QToolButton *segment(const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setCheckable(true);
    button->setAutoRaise(false);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

LibrarySidebar::LibrarySidebar(LibraryModel &library, LibraryGroups &groups, NewModelForm &newModel,
    ProjectActions &actions, LibraryReceiver &receiver, const ScriptModel &script,
    const BatchModel &batches, QString home, QWidget *parent)
    : QWidget(parent)
    , m_library(library)
    , m_groups(groups)
    , m_newModelForm(newModel)
    , m_actions(actions)
    , m_receiver(receiver)
    , m_batches(batches)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Search projects"));
    m_search->setAccessibleName(QStringLiteral("Search projects"));
    m_search->setClearButtonEnabled(true);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(8, 8, 8, 6);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);

    auto *topBar = new QHBoxLayout;
    topBar->setContentsMargins(8, 0, 8, 4);
    topBar->setSpacing(8);
    auto *show = new QWidget(this);
    show->setAccessibleName(QStringLiteral("Show"));
    show->setToolTip(QStringLiteral("All also lists the projects you hid"));
    auto *segments = new QHBoxLayout(show);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_visible = segment(QStringLiteral("Visible"), show);
    m_all = segment(QStringLiteral("All"), show);
    segments->addWidget(m_visible);
    segments->addWidget(m_all);
    auto *choice = new QButtonGroup(this);
    // Being exclusive, the group unchecks one segment when the other is checked, so a single
    // toggled signal is enough to follow the switch.
    choice->setExclusive(true);
    choice->addButton(m_visible);
    choice->addButton(m_all);
    topBar->addWidget(show, 1);
    m_newModel = new QToolButton(this);
    m_newModel->setIcon(Symbols::icon(QStringLiteral("plus")));
    m_newModel->setIconSize(QSize(14, 14));
    m_newModel->setFixedSize(20, 20);
    m_newModel->setToolTip(QStringLiteral("New model…"));
    m_newModel->setAccessibleName(QStringLiteral("New model"));
    topBar->addWidget(m_newModel);
    column->addLayout(topBar);

    // `home` is copied here because it is needed once more: the sheets take it by move further
    // down, and it must not be read after that.
    m_items = new SidebarItems(library, groups, script, home, this);
    m_delegate = new SidebarDelegate(library, actions, this);
    m_list = new QListView(this);
    m_list->setModel(m_items);
    m_list->setItemDelegate(m_delegate);
    // Rows act on a click and are not selected. Without a focus policy, a click on a row also
    // leaves the keyboard focus where it was, for example in the search field.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    // The row layout depends on hover, so the viewport needs mouse moves with no button pressed.
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes a right click emit customContextMenuRequested, which showContextMenu() answers.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->viewport()->setAutoFillBackground(false);

    auto *emptyActions = new QWidget(this);
    auto *emptyRow = new QHBoxLayout(emptyActions);
    emptyRow->setContentsMargins(0, 0, 0, 0);
    emptyRow->setSpacing(8);
    auto *emptyNew = new QPushButton(QStringLiteral("New Model…"), emptyActions);
    auto *emptyImport = new QPushButton(QStringLiteral("Import Folder…"), emptyActions);
    emptyRow->addWidget(emptyNew);
    emptyRow->addWidget(emptyImport);
    m_empty = new EmptyState(QStringLiteral("folder"),
        QStringLiteral("No projects yet. Import a folder of models, or start a new one."),
        emptyActions, this);

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_empty);
    column->addWidget(m_stack, 1);

    m_footer = new SidebarFooter(library, newModel, receiver, batches, *m_items, this);
    column->addWidget(m_footer);

    m_sheets = new LibrarySheets(library, groups, newModel, actions, std::move(home), this);
    m_spinner = new QTimer(this);
    // At 50 ms the spinner gets about 20 frames a second. A tick only schedules an update of the
    // viewport, and the empty qOverload picks the update() without arguments from its overloads.
    m_spinner->setInterval(50);
    connect(m_spinner, &QTimer::timeout, m_list->viewport(), qOverload<>(&QWidget::update));

    // The batch is checked at the moment of the click, so the buttons need no enabling or
    // disabling when a batch starts or ends. Both new model buttons share this check.
    const auto startNewModel = [this] {
        if (!m_batches.isRunning())
            m_newModelForm.startNewModel();
    };
    connect(m_newModel, &QToolButton::clicked, this, startNewModel);
    connect(emptyNew, &QPushButton::clicked, this, startNewModel);
    connect(emptyImport, &QPushButton::clicked, this,
        [this] { LibraryPanels::chooseFolders(m_library, m_receiver, m_batches, window()); });
    // textEdited fires for the user's typing but not for setText(), so text written by
    // followSearch() is not sent back to the library as a new search.
    connect(m_search, &QLineEdit::textEdited, &library, &LibraryModel::setSearch);
    // Choosing Visible unchecks All, which emits toggled(false), so this one connection turns
    // hidden projects both on and off.
    connect(m_all, &QAbstractButton::toggled, &library, &LibraryModel::setShowHidden);
    connect(m_list, &QListView::clicked, this, &LibrarySidebar::activate);
    connect(m_list, &QListView::customContextMenuRequested, this, &LibrarySidebar::showContextMenu);
    connect(&library, &LibraryModel::searchChanged, this, &LibrarySidebar::followSearch);
    connect(&library, &LibraryModel::showHiddenChanged, this, &LibrarySidebar::followShowHidden);
    connect(&library, &LibraryModel::entriesChanged, this, &LibrarySidebar::followEntries);
    // The signals report later changes only. These calls take over the state the library already
    // has; without them neither segment would be checked at first.
    followSearch();
    followShowHidden();
    followEntries();
}

QAbstractButton *LibrarySidebar::visibleButton() const
{
    return m_visible;
}

QAbstractButton *LibrarySidebar::allButton() const
{
    return m_all;
}

// Typing comes back here through searchChanged with the text the field already holds. Skipping
// equal text matters because setText() would move the cursor to the end in the middle of a word.
void LibrarySidebar::followSearch()
{
    if (m_search->text() != m_library.search())
        m_search->setText(m_library.search());
}

// Checks the segment that matches the library and leaves unchecking the other to the exclusive
// group. If the segment is already checked nothing is emitted, so the signals do not go round
// again.
void LibrarySidebar::followShowHidden()
{
    (m_library.showHidden() ? m_all : m_visible)->setChecked(true);
}

void LibrarySidebar::followEntries()
{
    // The test is on the library's entries, not on the rows in the list. The cast gives both
    // branches of the conditional a common type, as EmptyState and QListView pointers do not
    // convert to each other.
    m_stack->setCurrentWidget(
        m_library.entries().isEmpty() ? static_cast<QWidget *>(m_empty) : m_list);
}

void LibrarySidebar::showLoading(bool loading)
{
    if (loading)
        m_spinner->start();
    else
        m_spinner->stop();
    // Asked for on stopping as well as on starting: once the timer has stopped, no further tick
    // would redraw the row that was loading.
    m_items->repaint();
}

void LibrarySidebar::activate(const QModelIndex &index)
{
    // The delegate is asked first, and a click it reports as taken goes no further. Otherwise one
    // click could act on a mark in the row and open the project too.
    if (!index.isValid() || m_delegate->tookClick(index))
        return;
    const SidebarRow &row = m_items->row(index.row());
    if (row.kind == SidebarRow::Kind::group) {
        m_groups.toggleCollapsed(row.title);
    } else if (row.kind == SidebarRow::Kind::project && !m_library.isOpen(row.project)) {
        Q_EMIT openRequested(row.project.preferred().path);
    }
}

// Builds the menu without showing it. The menu is a child of the sidebar, so it goes with the
// sidebar at the latest. An invalid index gives nullptr, just as a heading does.
QMenu *LibrarySidebar::contextMenu(const QModelIndex &index)
{
    if (!index.isValid())
        return nullptr;
    const SidebarRow row = m_items->row(index.row());
    if (row.kind == SidebarRow::Kind::heading)
        return nullptr;
    auto *menu = new QMenu(this);
    if (row.kind == SidebarRow::Kind::group)
        GroupHeaderMenu::fill(*menu, m_groups, row.title);
    else
        ProjectRowMenu::fill(*menu, m_library, m_groups, m_actions, row.project, window(),
            {[this](const QString &path) { Q_EMIT openRequested(path); },
                [this](const QString &path) { Q_EMIT revealRequested(path); }});
    return menu;
}

// Over empty space indexAt() gives an invalid index, so no menu appears. The position is in
// viewport coordinates, as Qt sends it for scroll areas, and is therefore mapped from the viewport
// and not from the list.
void LibrarySidebar::showContextMenu(const QPoint &position)
{
    QMenu *menu = contextMenu(m_list->indexAt(position));
    if (!menu)
        return;
    // popup() returns while the menu is still open, so the menu has to delete itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_list->viewport()->mapToGlobal(position));
}
