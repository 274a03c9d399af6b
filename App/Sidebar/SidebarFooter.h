#pragma once

#include <QWidget>

class BatchModel;
class LibraryModel;
class LibraryReceiver;
class NewModelForm;
class QActionGroup;
class QLabel;
class QToolButton;
class SidebarItems;

// The bar under the library list: the add menu, the import button, the sort menu and the count
// of projects ("9 of 12" under Visible, "12" under All). The count is the whole library's,
// whatever the search, as the sidebar's rows last derived it; while a search narrows the list,
// how many projects it found ("2 found") stands before it.
class SidebarFooter : public QWidget
{
    Q_OBJECT

public:
    // While a batch of `batches` runs, the new model and import commands do nothing.
    SidebarFooter(LibraryModel &library, NewModelForm &newModel, LibraryReceiver &receiver,
        const BatchModel &batches, const SidebarItems &items, QWidget *parent = nullptr);

    QToolButton *addButton() const { return m_add; }
    QToolButton *sortButton() const { return m_sort; }
    QLabel *countLabel() const { return m_count; }

    // "T" under All, else "T − H of T".
    static QString countText(int total, int hidden, bool showHidden);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void followSort();
    void followCount();
    void applyColours();

    LibraryModel &m_library;
    NewModelForm &m_newModelForm;
    LibraryReceiver &m_receiver;
    const BatchModel &m_batches;
    const SidebarItems &m_items;
    QToolButton *m_add;
    QToolButton *m_import;
    QToolButton *m_sort;
    QActionGroup *m_sortItems;
    QLabel *m_found;
    QLabel *m_count;
};
