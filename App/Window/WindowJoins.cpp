#include "App/Window/WindowJoins.h"

#include "App/Chat/ChatPane.h"
#include "App/Editor/ScriptPane.h"
#include "App/History/HistoryStrip.h"
#include "App/Inspector/InspectorView.h"
#include "App/Settings/SettingsWindow.h"
#include "App/Sidebar/LibraryPanels.h"
#include "App/Sidebar/LibrarySidebar.h"
#include "App/Stage/QuickLookOverlay.h"
#include "App/Stage/Stage.h"
#include "App/Window/ExportMenu.h"
#include "App/Window/LayoutSettings.h"
#include "App/Window/MainLayout.h"
#include "App/Window/MainPanes.h"
#include "App/Window/MainWindow.h"
#include "App/Window/StatusPill.h"
#include "App/Window/TolvanApp.h"
#include "App/Window/WindowActions.h"

#include "App/Studio/Studio.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace WindowJoins {

namespace {

// Opening Quick Look takes the keyboard from a text being edited, so Space and Esc reach it.
void releaseTextFocus(const MainWindow &window)
{
    QWidget *focused = window.focusWidget();
    if (qobject_cast<QLineEdit *>(focused) || qobject_cast<QAbstractSpinBox *>(focused)
        || qobject_cast<QPlainTextEdit *>(focused) || qobject_cast<QTextEdit *>(focused))
        focused->clearFocus();
}

} // namespace

void joinWindow(
    MainWindow &window, Studio &studio, const MainPanes &panes, const MainToolbar::Items &items)
{
    WindowActions &actions = window.actions();
    const auto settings = [&window] { Q_EMIT window.settingsRequested(); };
    const auto batch = [&studio] { studio.batches().setShowBatch(true); };
    const auto webPage = [&studio](const QUrl &url) { studio.openWebPage(url); };
    QObject::connect(&actions, &WindowActions::settingsRequested, &window, settings);
    QObject::connect(&actions, &WindowActions::batchSheetRequested, &window, batch);
    QObject::connect(&actions, &WindowActions::webPageRequested, &window, webPage);
    QObject::connect(&actions, &WindowActions::sidebarShownChanged, &window.layoutOfPanes(),
        &MainLayout::showSidebar);
    QObject::connect(items.pill, &StatusPill::settingsRequested, &window, settings);
    QObject::connect(items.pill, &StatusPill::webPageRequested, &window, webPage);
    QObject::connect(items.exports, &ExportMenu::exportSheetRequested, &window,
        [&studio] { studio.exports().setShowExportSheet(true); });
    QObject::connect(&studio.quickLook(), &QuickLook::textFocusReleaseWanted, &window,
        [&window] { releaseTextFocus(window); });

    // Either fix button shows the agent's pane first, so the user sees the request go out; a
    // window without a chat has nowhere to send it.
    const bool chats = qobject_cast<ChatPane *>(panes.chat) != nullptr;
    const auto fix
        = [&studio, &layout = window.layoutSettings(), chats](const QList<ScadFinding> &findings) {
              layout.setShown(LayoutSettings::Toggled::agent, true);
              if (chats)
                  studio.chatFix().ask(findings);
          };
    if (auto *stage = qobject_cast<Stage *>(panes.stage)) {
        QObject::connect(stage, &Stage::settingsRequested, &window, settings);
        QObject::connect(stage, &Stage::openRequested,
            actions.action(WindowActions::Command::openScript), &QAction::trigger);
        QObject::connect(stage, &Stage::fixRequested, &window, fix);
        QObject::connect(
            &studio.openscad(), &OpenSCADLocation::pathChanged, stage, &Stage::followOpenSCAD);
        QObject::connect(stage, &Stage::webPageRequested, &window, webPage);
    }
    if (auto *source = qobject_cast<ScriptPane *>(panes.source)) {
        QObject::connect(source, &ScriptPane::fixRequested, &window, fix);
        joinSource(*source, studio);
    }
    if (auto *inspector = qobject_cast<InspectorView *>(panes.inspector))
        QObject::connect(inspector, &InspectorView::batchSheetRequested, &window, batch);
    if (auto *chat = qobject_cast<ChatPane *>(panes.chat))
        QObject::connect(chat, &ChatPane::settingsRequested, &window, settings);
    if (auto *sidebar = qobject_cast<LibrarySidebar *>(panes.sidebar))
        joinSidebar(*sidebar, studio);
    if (auto *strip = qobject_cast<HistoryStrip *>(panes.strip)) {
        QObject::connect(strip, &HistoryStrip::revealRequested, &window,
            [&studio](const QString &path) { studio.reveal(path); });
    }
}

void joinQuickLook(QuickLookOverlay &quickLook, Studio &studio)
{
    QObject::connect(&quickLook, &QuickLookOverlay::revealRequested, &quickLook,
        [&studio](const QString &path) { studio.reveal(path); });
}

void joinSource(ScriptPane &source, Studio &studio)
{
    QObject::connect(&source, &ScriptPane::openRequested, &source,
        [&studio](const QString &path) { studio.open(path); });
    const auto loading
        = [&source, &studio] { source.showLoading(studio.loadingScript().has_value()); };
    QObject::connect(&studio, &Studio::loadingScriptChanged, &source, loading);
    loading();
}

void joinSidebar(LibrarySidebar &sidebar, Studio &studio)
{
    QObject::connect(&sidebar, &LibrarySidebar::openRequested, &studio, &Studio::open);
    QObject::connect(&sidebar, &LibrarySidebar::revealRequested, &studio, &Studio::reveal);
    const auto loading = [&sidebar, &studio] { sidebar.showLoading(bool(studio.loadingScript())); };
    QObject::connect(&studio, &Studio::loadingScriptChanged, &sidebar, loading);
    loading();
}

void joinApplication(MainWindow &window, TolvanApp &app)
{
    QObject::connect(&window, &MainWindow::settingsRequested, &app, &TolvanApp::openSettings);
}

void joinSettings(SettingsWindow &settings, Studio &studio)
{
    QObject::connect(
        &settings, &SettingsWindow::importScriptsAsked, &settings, [&studio, &settings] {
            LibraryPanels::importScripts(
                studio.library(), studio.receiver(), studio.batches(), &settings);
        });
    QObject::connect(
        &settings, &SettingsWindow::importFolderAsked, &settings, [&studio, &settings] {
            LibraryPanels::chooseFolders(
                studio.library(), studio.receiver(), studio.batches(), &settings);
        });
    QObject::connect(&settings, &SettingsWindow::webPageRequested, &settings,
        [&studio](const QUrl &url) { studio.openWebPage(url); });
}

} // namespace WindowJoins
