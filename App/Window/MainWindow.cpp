/*
 * Puts the window together from the panes, the shared actions, the menus and the toolbar, then
 * joins their signals to the studio. Afterwards it mostly reacts: script changes renew the title,
 * layout events renew the minimum size, a palette change renews the icons, and dropped files go to
 * the receiver.
 */
#include "App/Window/MainWindow.h"

#include "App/Window/DroppedFiles.h"
#include "App/Window/LayoutSettings.h"
#include "App/Window/MainLayout.h"
#include "App/Window/MainMenus.h"
#include "App/Window/MainOverlays.h"
#include "App/Window/MainToolbar.h"
#include "App/Window/WindowActions.h"
#include "App/Window/WindowJoins.h"

#include "App/Studio/Studio.h"

#include "WexaCore/Library/ExportNamer.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QToolBar>

// Members are initialized in the order the header declares them. The layout and the actions both
// dereference m_layoutSettings, so it must stay declared before them.
MainWindow::MainWindow(Studio &studio, MainPanes panes, QWidget *parent)
    : QMainWindow(parent)
    , m_studio(studio)
    , m_toolbar(new QToolBar(QStringLiteral("Toolbar"), this))
    , m_layoutSettings(new LayoutSettings(studio.settings(), this))
    , m_layout(new MainLayout(studio.scriptModel(), *m_layoutSettings, panes, this))
    , m_actions(new WindowActions(
          {studio.library(), studio.receiver(), studio.newModelForm(), studio.scriptModel(),
              studio.parameters(), studio.builds(), studio.batches(), studio.history(),
              studio.buildExport(), studio.stageTools(), studio.stagePaint()},
          *m_layoutSettings, this))
{
    setObjectName(QStringLiteral("main"));
    m_toolbar->setObjectName(QStringLiteral("toolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    // Together with the disabled context menu below, this keeps the toolbar from being switched
    // off through Qt's own toggle.
    m_toolbar->toggleViewAction()->setEnabled(false);
    const MainToolbar::Items items = MainToolbar::fill(*m_toolbar, studio, *m_actions);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    MainMenus::fill(*menuBar(), *m_actions);

    WindowJoins::joinWindow(*this, studio, panes, items);
    setContextMenuPolicy(Qt::NoContextMenu);
    setCentralWidget(m_layout);
    MainOverlays::attach(*this, studio);
    setAcceptDrops(true);
    // Comes after the toolbar and menus are filled, because firstSize adds their size hints to the
    // height of the panes.
    resize(firstSize());

    connect(&m_studio.scriptModel(), &ScriptModel::scriptChanged, this, &MainWindow::updateTitle);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            m_studio.library().rescan();
    });
    updateTitle();
    updateMinimum();
}

QString MainWindow::title(const std::optional<QString> &script)
{
    // For a script at Box/src/main.scad the title is the display name, a dash and "main.scad".
    if (!script)
        return QStringLiteral("Tolvan");
    // The file name stands where the platform shows no subtitle.
    return ExportNamer::displayName(*script) + QStringLiteral(" \u2014 ")
        + QFileInfo(*script).fileName();
}

QSize MainWindow::firstSize() const
{
    const QSize panes = m_layout->comfortableSize();
    // Panes of 1400 by 900 with 60 for toolbar and menu bar want 1400 by 960. A screen with 1366
    // by 740 free cuts that to 1366 by 740. The design minimum is applied last, so it wins over a
    // screen smaller than itself.
    const QSize wanted = QSize(1280, 800).expandedTo(QSize(panes.width(),
        panes.height() + m_toolbar->sizeHint().height() + menuBar()->sizeHint().height()));
    // The screen's own room bounds it: on a small screen the panes give way to the stage.
    const QSize room = screen() ? screen()->availableGeometry().size() : wanted;
    return wanted.boundedTo(room).expandedTo(designMinimum);
}

void MainWindow::updateTitle()
{
    setWindowTitle(title(m_studio.scriptModel().script()));
}

void MainWindow::updateMinimum()
{
    // The layout's own minimum counts every pane shown; the explicit minimum the design asks
    // for would otherwise keep the window from growing it.
    const QSize needed = designMinimum.expandedTo(layout()->totalMinimumSize());
    // The need is worked out afresh each time, so the minimum also shrinks again when a pane is
    // hidden, though never below designMinimum.
    if (needed != minimumSize())
        setMinimumSize(needed);
}

bool MainWindow::event(QEvent *event)
{
    // The base class handles the event first and its answer is passed on unchanged; the minimum is
    // only an addition.
    const bool handled = QMainWindow::event(event);
    // A pane shown, hidden or given a new minimum lays the window out again.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        updateMinimum();
    return handled;
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The tinted icons of the toolbar follow the appearance and the accent.
    if (event->type() == QEvent::PaletteChange)
        m_actions->refresh();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (DroppedFiles::usable(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    // Each move event is answered for itself, with the same test as on entering, so the cursor
    // shows the same answer throughout the drag.
    if (DroppedFiles::usable(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    // The paths are filtered again, and only the usable ones are passed on; a drop without any is
    // refused and nothing reaches the receiver.
    const QStringList paths = DroppedFiles::usable(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_studio.receiver().receive(paths);
}
