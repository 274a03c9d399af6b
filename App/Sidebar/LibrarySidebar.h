#pragma once

#include <QWidget>

class BatchModel;
class EmptyState;
class LibraryGroups;
class LibraryModel;
class LibraryReceiver;
class LibrarySheets;
class QAbstractButton;
class QLineEdit;
class QListView;
class QMenu;
class QModelIndex;
class QStackedWidget;
class QTimer;
class QToolButton;
class NewModelForm;
class ProjectActions;
class ScriptModel;
class SidebarDelegate;
class SidebarFooter;
class SidebarItems;

// The library column of the main window: the search field, the Visible/All switch and the new
// model button, the list of projects in sections (Favourites, the groups, the rest), the empty
// state of a library without projects, and the footer. It keeps no state of its own: every
// control is bound to the library or one of its job models (its groups, the new model form, the
// project actions, the receiver of chosen files) and every action calls one of them, but for
// opening a script and showing a file in the file manager, which it asks of the window. It presents
// the library's sheets (group name, new model, rename) on its window.
//
// The list is one list view over SidebarItems, painted by SidebarDelegate, so a library of
// thousands of projects costs a row model, not a widget per row.
class LibrarySidebar : public QWidget
{
    Q_OBJECT

public:
    // `script` is the open script; while a batch of `batches` runs, the new model and import
    // commands do nothing; `home` is the home folder the rows shorten to "~".
    LibrarySidebar(LibraryModel &library, LibraryGroups &groups, NewModelForm &newModel,
        ProjectActions &actions, LibraryReceiver &receiver, const ScriptModel &script,
        const BatchModel &batches, QString home, QWidget *parent = nullptr);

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
    // What a click on the row does: asks to open a project that is not open, or folds a group.
    void activate(const QModelIndex &index);
    // Whether a script is being opened: while one is, its row's spinner turns.
    void showLoading(bool loading);

Q_SIGNALS:
    // A row or its menu asks to open the script.
    void openRequested(const QString &path);
    // A row's menu asks to show the project's folder or script in the file manager.
    void revealRequested(const QString &path);

private:
    void followSearch();
    void followShowHidden();
    void followEntries();
    void showContextMenu(const QPoint &position);

    LibraryModel &m_library;
    LibraryGroups &m_groups;
    NewModelForm &m_newModelForm;
    ProjectActions &m_actions;
    LibraryReceiver &m_receiver;
    const BatchModel &m_batches;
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
