#pragma once

#include "App/Studio/StudioEnvironment.h"
#include "App/Window/InstanceChannel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>

class CloseGuard;
struct CommandLine;
class KeyMonitor;
class MainWindow;
class ProvidersModel;
class QWidget;
class SettingsWindow;
class Studio;
class SystemScheme;
class ThemeFollower;
class ThemeSettings;
class UserDefaults;
class WindowPrompts;

// The application: the one window model of the process, made after the data of the product's
// earlier name has moved; the theme kept on the settings; the main window with its close
// guard; the providers model and the settings window; and the files handed over from outside (the
// command line, a second start). Made once the QApplication exists; main() only starts it.
class TolvanApp : public QObject
{
    Q_OBJECT

public:
    // `channel` names the local socket a second start hands its files over on.
    TolvanApp(StudioEnvironment environment, QString channel, QObject *parent = nullptr);
    ~TolvanApp() override;

    // The whole process: the command line's answer when it asks for the usage or the version
    // or names an option the program does not know; else the theme's style, a hand-over to a studio
    // already running (then this process ends), else the window; returns the exit code.
    static int run(int argc, char **argv);
    // The process's name, version, desktop file, icon and style, set once the QApplication exists
    // and before any window is made.
    static void prepare();
    // The application over the user's own home, data folder, OpenSCAD search and instance
    // channel, with the given settings store, which must outlive it.
    static std::unique_ptr<TolvanApp> standard(UserDefaults &defaults);

    // Hands the files to a studio that already runs.
    InstanceChannel::HandOver handOver(const QStringList &files) const;
    // Listens for later starts, registers the fonts, follows the theme, takes in the files,
    // makes the main window and shows it (with files, once the script named is read), and keeps
    // the desktop entry that opens scripts with this program.
    void start(const QStringList &files);

    // The one window model, made on the first call, after the earlier name's support folder has
    // moved and its settings have been copied; every later call gives the same object.
    Studio &studio();
    MainWindow *mainWindow() const;
    // The application's one providers model, with its keys in the data folder, shared by the
    // settings window and the chat.
    ProvidersModel &providers();
    // The theme's settings, over the window model's store, made on the first call; the theme
    // and the settings window share them.
    ThemeSettings &themeSettings();
    // Shows the settings window, made anew centred over the main window when none is open, else
    // raised where the user left it.
    void openSettings();
    SettingsWindow *settingsWindow() const;
    const CloseGuard &closeGuard() const { return *m_guard; }
    // Ends the application as Quit in the menu does: the window's close asks about unsaved
    // text first; once the window has closed, the application ends.
    void quit();

private:
    // Prints what the command line asked for (the usage, the version, a refusal on standard
    // error) and gives the process's exit code.
    static int answer(const CommandLine &line);
    void receive(const QStringList &files);
    void returnHeapAfterBuilds(Studio &studio);
    // Holds the window back until the files handed over at start are read (see the .cpp).
    void showOnceOpened(Studio &studio);
    void showHeldWindow();
    // Moves a window about to be shown to the middle of the main window, kept on its screen.
    void placeOverMainWindow(QWidget &window) const;

    // Made before the window model, which asks the user through it.
    std::unique_ptr<WindowPrompts> m_prompts;
    StudioEnvironment m_environment;
    std::unique_ptr<InstanceChannel> m_channel;
    std::unique_ptr<Studio> m_studio;
    std::unique_ptr<SystemScheme> m_scheme;
    std::unique_ptr<ThemeSettings> m_themeSettings;
    std::unique_ptr<ThemeFollower> m_theme;
    std::unique_ptr<CloseGuard> m_guard;
    std::unique_ptr<KeyMonitor> m_keys;
    std::unique_ptr<ProvidersModel> m_providers;
    QPointer<MainWindow> m_window;
    QPointer<SettingsWindow> m_settings;
    QTimer m_heapReturn;
    QTimer m_openingHold;
    bool m_holding = false;
};
