#pragma once

#include <QWidget>

class EmptyState;
class LibrarySheets;
class QAbstractButton;
class QLineEdit;
class QListView;
class QMenu;
class QModelIndex;
class QStackedWidget;
class QTimer;
class QToolButton;
class SidebarDelegate;
class SidebarFooter;
class SidebarItems;
class Studio;

// The library column of the main window: the search field, the Visible/All switch and the new
// model button, the list of projects in sections (Favourites, the groups, the rest), the empty
// state of a library without projects, and the footer. It keeps no state of its own: every
// control is bound to the library of the window model and every action calls it. It presents
// the library's sheets (group name, new model, rename) on its window.
//
// The list is one list view over SidebarItems, painted by SidebarDelegate, so a library of
// thousands of projects costs a row model, not a widget per row.
class LibrarySidebar : public QWidget
{
    Q_OBJECT

public:
    LibrarySidebar(Studio &studio, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QAbstractButton *visibleButton() const;
    QAbstractButton *allButton() const;
    QToolButton *newModelButton() const { return m_newModel; }
    QListView *list() const { return m_list; }
    SidebarItems *items() const { return m_items; }
    EmptyState *emptyState() const { return m_empty; }
    SidebarFooter *footer() const { return m_footer; }
    LibrarySheets *sheets() const { return m_sheets; }
    // The context menu of a row, as a right click shows it; the caller owns it. nullptr for a
    // row that has none (a section heading).
    QMenu *contextMenu(const QModelIndex &index);
    // What a click on the row does: opens a project that is not open, or folds a group.
    void activate(const QModelIndex &index);

private:
    void followSearch();
    void followShowHidden();
    void followEntries();
    void followLoading();
    void showContextMenu(const QPoint &position);

    Studio &m_studio;
    QLineEdit *m_search;
    QAbstractButton *m_visible;
    QAbstractButton *m_all;
    QToolButton *m_newModel;
    QStackedWidget *m_stack;
    QListView *m_list;
    SidebarItems *m_items;
    SidebarDelegate *m_delegate;
    EmptyState *m_empty;
    SidebarFooter *m_footer;
    LibrarySheets *m_sheets;
    QTimer *m_spinner;
};
