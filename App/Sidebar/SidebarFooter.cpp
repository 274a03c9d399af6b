/*
 * Builds the bar's buttons, menus and labels once in the constructor and afterwards just adjusts
 * them. The follow methods copy the state of the library and of the sidebar's rows into the
 * widgets when a signal tells of a change, and run once at the end of construction for the
 * starting state. Commands go the other way, straight to the library, the new model form or
 * LibraryPanels. The bar keeps references to all of these, so they have to outlive it.
 */
#include "App/Sidebar/SidebarFooter.h"

#include "App/Sidebar/LibraryPanels.h"
#include "App/Sidebar/SidebarItems.h"
#include "App/Studio/BatchModel.h"
#include "App/Studio/LibraryModel.h"
#include "App/Studio/NewModelForm.h"
#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Support/NumberText.h"

#include <QActionGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace {

// The parent owns the button. An empty help text is fine for a button whose tool tip is set later,
// as the sort button's is by followSort().
QToolButton *footButton(const QString &symbol, const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(Symbols::icon(symbol));
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setFixedWidth(20);
    button->setToolTip(help);
    // The menu's arrow is left out: the symbol says what the button does.
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    return button;
}

// The text is shown literally, never read as rich text. The colour is left to applyColours(),
// which has to set it again when the palette changes.
QLabel *footLabel(const QString &help, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::Fonts::xs());
    label->setToolTip(help);
    return label;
}

} // namespace

SidebarFooter::SidebarFooter(LibraryModel &library, NewModelForm &newModel,
    LibraryReceiver &receiver, const BatchModel &batches, const SidebarItems &items,
    QWidget *parent)
    : QWidget(parent)
    , m_library(library)
    , m_newModelForm(newModel)
    , m_receiver(receiver)
    , m_batches(batches)
    , m_items(items)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);

    m_add = footButton(QStringLiteral("plus"),
        QStringLiteral("New model, import scripts or a folder of them"), this);
    m_add->setAccessibleName(QStringLiteral("Add"));
    // The menu opens on the press, so the button needs no clicked handler of its own.
    m_add->setPopupMode(QToolButton::InstantPopup);
    auto *addMenu = new QMenu(m_add);
    // The batch is checked when the command is chosen, not when the menu is built, so the entry
    // stays enabled and simply does nothing during a run. The import commands pass m_batches on
    // instead.
    addMenu->addAction(QStringLiteral("New Model…"), this, [this] {
        if (!m_batches.isRunning())
            m_newModelForm.startNewModel();
    });
    addMenu->addSeparator();
    addMenu->addAction(QStringLiteral("Import Scripts…"), this,
        [this] { LibraryPanels::importScripts(m_library, m_receiver, m_batches, window()); });
    addMenu->addAction(QStringLiteral("Import Folder…"), this,
        [this] { LibraryPanels::chooseFolders(m_library, m_receiver, m_batches, window()); });
    addMenu->addSeparator();
    addMenu->addAction(QStringLiteral("Refresh"), &library, &LibraryModel::rescan);
    // setMenu() does not take ownership; the menu goes away with the button because it is its
    // child.
    m_add->setMenu(addMenu);
    row->addWidget(m_add);

    m_import = footButton(
        QStringLiteral("square.and.arrow.down"), QStringLiteral("Import script…"), this);
    m_import->setAccessibleName(QStringLiteral("Import script"));
    connect(m_import, &QToolButton::clicked, this,
        [this] { LibraryPanels::importScripts(m_library, m_receiver, m_batches, window()); });
    row->addWidget(m_import);

    m_sort = footButton(QStringLiteral("arrow.up.arrow.down"), QString(), this);
    m_sort->setAccessibleName(QStringLiteral("Sort projects"));
    m_sort->setPopupMode(QToolButton::InstantPopup);
    auto *sortMenu = new QMenu(m_sort);
    // The group serves as the list of sort actions that followSort() walks through. They are not
    // checkable; the chosen one is marked with an icon.
    m_sortItems = new QActionGroup(this);
    for (const ProjectSort sort : ProjectSort::allCases()) {
        // The order is captured by value, as the loop variable is gone by the time the action is
        // triggered.
        QAction *item = sortMenu->addAction(
            sort.title(), this, [this, sort] { m_library.setProjectSort(sort); });
        // Ties the action to its order, for followSort() to compare with the current one.
        item->setData(sort.rawValue());
        m_sortItems->addAction(item);
    }
    m_sort->setMenu(sortMenu);
    row->addWidget(m_sort);

    row->addStretch(1);
    m_found = footLabel(QStringLiteral("Projects the search finds"), this);
    // There is no accessor for this label; its object name lets findChild() reach it.
    m_found->setObjectName(QStringLiteral("found"));
    row->addWidget(m_found);
    m_count
        = footLabel(QStringLiteral("Projects in the library; hidden ones show under All"), this);
    row->addWidget(m_count);

    // Signals tell of changes alone, hence the direct calls below. The count also listens to
    // showHiddenChanged because its wording depends on that setting, which the derived lists do
    // not tell it.
    connect(&library, &LibraryModel::projectSortChanged, this, &SidebarFooter::followSort);
    connect(&items, &SidebarItems::listed, this, &SidebarFooter::followCount);
    connect(&library, &LibraryModel::showHiddenChanged, this, &SidebarFooter::followCount);
    applyColours();
    followSort();
    followCount();
}

// With 12 projects of which 3 are hidden it gives "12" when hidden ones are shown and "9 of 12"
// otherwise; with none hidden the latter reads "12 of 12".
QString SidebarFooter::countText(int total, int hidden, bool showHidden)
{
    if (showHidden)
        return QString::number(total);
    return QString::number(total - hidden) + QStringLiteral(" of ") + QString::number(total);
}

// Sets the icon of each action, also the empty one, so that the previous choice loses its
// checkmark.
void SidebarFooter::followSort()
{
    const ProjectSort current = m_library.projectSort();
    for (QAction *item : m_sortItems->actions()) {
        const bool chosen = item->data().toString() == current.rawValue();
        item->setIcon(chosen ? Symbols::icon(QStringLiteral("checkmark")) : QIcon());
    }
    m_sort->setToolTip(QStringLiteral("Sort projects by ") + current.title().toLower());
}

// Total, hidden and found counts come from the lists last applied, not from the library, so they
// agree with the rows on screen while a new derivation runs.
void SidebarFooter::followCount()
{
    const LibraryLists &lists = m_items.lists();
    m_count->setText(countText(lists.total, lists.hidden, m_library.showHidden()));
    // A hidden label takes no room in the layout, so the count stands alone without a search.
    m_found->setVisible(lists.searched);
    m_found->setText(NumberText::format(double(lists.visible.size())) + QStringLiteral(" found"));
}

// QLabel draws its text in WindowText. The palette holds a copy of the colour, so a change of
// theme does not reach it by itself.
void SidebarFooter::applyColours()
{
    for (QLabel *label : {m_found, m_count}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Theme::Colors::textSubtle);
        label->setPalette(palette);
    }
}

// Setting the labels' palettes sends the change event to them, not to this widget, so this does
// not call itself again.
void SidebarFooter::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyColours();
}

// The background goes first, then a line one pixel high along the top edge that parts the bar from
// the list above.
void SidebarFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(Theme::Colors::bg));
    painter.fillRect(QRect(0, 0, width(), 1), QColor(Theme::Colors::borderSubtle));
}
