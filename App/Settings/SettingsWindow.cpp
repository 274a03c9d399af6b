/*
 * Builds a fixed-size window whose sidebar rows and stacked pages come from one loop over
 * SettingsSections::all, so a row index, a page index and a position in that array stand for the
 * same section. Clicks in the sidebar and outside callers both end in select(), which records the
 * section and moves the two widgets together. makePane() turns a section into its widget and
 * passes some pane signals on as the window's own. A palette change retints the sidebar and
 * rebuilds nothing.
 */
#include "App/Settings/SettingsWindow.h"

#include "App/Printing/LibraryPane.h"
#include "App/Printing/PrintersPane.h"
#include "App/Printing/SlicersPane.h"
#include "App/Settings/GeneralPane.h"
#include "App/Settings/McpPane.h"
#include "App/Settings/OpenSCADPane.h"
#include "App/Settings/ProvidersPane.h"
#include "App/Theme/Symbols.h"
#include "App/Theme/Theme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QScrollArea>
#include <QStackedWidget>

// All the panes are built here rather than on first visit. makePane() reads m_models, which the
// initializer list has filled by the time the loop runs.
SettingsWindow::SettingsWindow(const SettingsModels &models, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_models(models)
    , m_sidebar(new QListWidget(this))
    , m_panes(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Tolvan Settings"));
    setFixedSize(fixedSize);
    // Closing the main window ends the application, this window open or not.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_sidebar->setFixedWidth(sidebarWidth);
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sidebar->setTextElideMode(Qt::ElideRight);
    m_sidebar->setIconSize(QSize(16, 16));
    m_sidebar->setSpacing(1);
    m_sidebar->setAccessibleName(QStringLiteral("Settings"));
    for (SettingsSection section : SettingsSections::all) {
        auto *item = new QListWidgetItem(Symbols::icon(SettingsSections::icon(section)),
            SettingsSections::title(section), m_sidebar);
        item->setData(Qt::UserRole, SettingsSections::raw(section));
        item->setSizeHint(QSize(sidebarWidth, 28));
        // Made without a parent: m_panes adopts the scroll area in addWidget(), and the scroll
        // area adopts the pane in setWidget(), so the window's destruction frees both.
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        // The pane is fitted to the width of the viewport. With the horizontal bar off, a pane
        // left at a wider size of its own would be cut at the right with no way to reach the rest.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(makePane(section));
        m_panes->addWidget(scroll);
    }
    row->addWidget(m_sidebar);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedWidth(1);
    row->addWidget(divider);
    row->addWidget(m_panes, 1);

    // The row is -1 when the list has no current item, hence the lower bound. A click on row 2
    // calls select() with all[2], whose setCurrentRow(2) changes nothing and so emits nothing, and
    // then page 2 is shown.
    connect(m_sidebar, &QListWidget::currentRowChanged, this, [this](int at) {
        if (at >= 0 && at < int(std::size(SettingsSections::all)))
            select(SettingsSections::all[at]);
    });
    select(SettingsSection::general);
    tintSidebar();
}

void SettingsWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        tintSidebar();
}

void SettingsWindow::tintSidebar()
{
    const QColor surface = Theme::Colors::surfaceHover.resolved();
    // The list paints its background through its viewport, a widget with a palette of its own, so
    // both get the colour. Each starts from its present palette, which keeps the other roles.
    for (QWidget *part : {static_cast<QWidget *>(m_sidebar), m_sidebar->viewport()}) {
        // Setting a palette sends change events and repaints, so a part that already has the
        // colour is left alone.
        if (part->palette().color(QPalette::Base) == surface)
            continue;
        QPalette colours = part->palette();
        colours.setColor(QPalette::Base, surface);
        part->setPalette(colours);
    }
}

// The section has to be in SettingsSections::all: for one that is not, the search gives the length
// of the array, which is no row and no page. When the row does change, the sidebar's signal calls
// this again with the same section, and that inner call finds the row already set.
void SettingsWindow::select(SettingsSection section)
{
    m_section = section;
    const int at
        = int(std::find(std::begin(SettingsSections::all), std::end(SettingsSections::all), section)
            - std::begin(SettingsSections::all));
    m_sidebar->setCurrentRow(at);
    m_panes->setCurrentIndex(at);
}

// Looks through the scroll area that wraps each page. An index with no page gives a null widget,
// which the cast passes on, so the result is null then.
QWidget *SettingsWindow::pane(SettingsSection section) const
{
    const int at
        = int(std::find(std::begin(SettingsSections::all), std::end(SettingsSections::all), section)
            - std::begin(SettingsSections::all));
    auto *scroll = qobject_cast<QScrollArea *>(m_panes->widget(at));
    return scroll ? scroll->widget() : nullptr;
}

// The new pane has no parent yet; the caller must place it. `general` leaves the switch by break,
// so the final return serves it and also any value outside the enumerators.
QWidget *SettingsWindow::makePane(SettingsSection section)
{
    switch (section) {
    case SettingsSection::general:
        break;
    case SettingsSection::openscad: {
        auto *openscad = new OpenSCADPane(m_models.openscad, m_models.installer, m_models.builds);
        // Connected signal to signal: the window emits its own webPageRequested with the same URL,
        // so listeners need not know the pane.
        connect(openscad, &OpenSCADPane::webPageRequested, this, &SettingsWindow::webPageRequested);
        return openscad;
    }
    case SettingsSection::library: {
        auto *library = new LibraryPane(m_models.library);
        connect(
            library, &LibraryPane::importScriptsAsked, this, &SettingsWindow::importScriptsAsked);
        connect(library, &LibraryPane::importFolderAsked, this, &SettingsWindow::importFolderAsked);
        return library;
    }
    case SettingsSection::printers:
        return new PrintersPane(m_models.services);
    case SettingsSection::slicers:
        return new SlicersPane(m_models.services);
    case SettingsSection::providers:
        return new ProvidersPane(m_models.providers);
    case SettingsSection::mcp:
        return new McpPane(m_models.services, m_models.mcp);
    }
    return new GeneralPane(m_models.theme, m_models.script, m_models.builds, m_models.services);
}
