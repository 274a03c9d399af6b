#pragma once

#include "App/Window/MainToolbar.h"

class LibrarySidebar;
class MainWindow;
class QuickLookOverlay;
class ScriptPane;
class SettingsWindow;
class Studio;
class TolvanApp;
struct MainPanes;

// How the window is put together: every request of a view meets here the window-model call or
// the window that answers it. A view asks through its signals; nothing else connects them.
namespace WindowJoins {

// The requests of the main window's panes and toolbar.
void joinWindow(
    MainWindow &window, Studio &studio, const MainPanes &panes, const MainToolbar::Items &items);
// The requests of the quick look, laid over the main window's panes.
void joinQuickLook(QuickLookOverlay &quickLook, Studio &studio);
// The script pane's requests, and what it shows of the window model's own state.
void joinSource(ScriptPane &source, Studio &studio);
// The requests of the library sidebar, and the load it shows under way.
void joinSidebar(LibrarySidebar &sidebar, Studio &studio);
// The main window's requests that the application answers: the settings window it owns.
void joinApplication(MainWindow &window, TolvanApp &app);
// The requests of the settings window.
void joinSettings(SettingsWindow &settings, Studio &studio);

} // namespace WindowJoins
