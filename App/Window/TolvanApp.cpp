#include "App/Window/TolvanApp.h"

#include "App/Settings/SettingsWindow.h"
#include "App/Settings/ThemeSettings.h"
#include "App/Theme/BundledFont.h"
#include "App/Theme/ThemeStyle.h"
#include "App/Window/CloseGuard.h"
#include "App/Window/CommandLine.h"
#include "App/Window/DesktopInstall.h"
#include "App/Window/InstanceChannel.h"
#include "App/Window/KeyMonitor.h"
#include "App/Window/MainPanes.h"
#include "App/Window/MainWindow.h"
#include "App/Window/QuitSignals.h"
#include "App/Window/SystemScheme.h"
#include "App/Window/ThemeFollower.h"
#include "App/Window/WindowJoins.h"
#include "App/Window/WindowPrompts.h"

#include "App/Studio/BuildsModel.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Library/Rename.h"
#include "WexaCore/Providers/FileKeyStore.h"
#include "WexaCore/Providers/ProvidersModel.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QTextStream>

#include <malloc.h>

#include <algorithm>

TolvanApp::TolvanApp(StudioEnvironment environment, QString channel, QObject *parent)
    : QObject(parent)
    , m_prompts(std::make_unique<WindowPrompts>())
    , m_environment(std::move(environment))
    , m_channel(std::make_unique<InstanceChannel>(std::move(channel)))
{
    m_environment.prompts = m_prompts.get();
}

TolvanApp::~TolvanApp()
{
    delete m_settings;
    delete m_window;
}

int TolvanApp::run(int argc, char **argv)
{
    // The usage and the version need no display: they answer over ssh, in a build chroot or to a
    // packager's man-page tool. Qt's own options (-platform, -style…) are known only once the
    // QApplication has taken them out, so any other line is read again after that.
    {
        const QCoreApplication early(argc, argv);
        const CommandLine line = CommandLine::read(QCoreApplication::arguments());
        if (line.ask == CommandLine::Ask::help || line.ask == CommandLine::Ask::version)
            return answer(line);
    }
    QApplication application(argc, argv);
    prepare();
    const CommandLine line = CommandLine::read(QApplication::arguments());
    if (line.ask != CommandLine::Ask::open)
        return answer(line);
    const QStringList &files = line.files;

    UserDefaults defaults;
    const std::unique_ptr<TolvanApp> app = standard(defaults);
    // A SIGTERM from the session or a kill ends us through the same quit as the menu's.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, app.get(), &TolvanApp::quit);
    switch (app->handOver(files)) {
    case InstanceChannel::HandOver::taken:
        return 0;
    case InstanceChannel::HandOver::unanswered:
        // A second window would write the same settings and session as the first.
        QMessageBox::warning(nullptr, QStringLiteral("Tolvan"),
            QStringLiteral("Tolvan is already running, but its window did not take the files. "
                           "Try again once it has finished starting."));
        return 1;
    case InstanceChannel::HandOver::none:
        break;
    }
    app->start(files);
    return QApplication::exec();
}

int TolvanApp::answer(const CommandLine &line)
{
    const bool refused = line.ask == CommandLine::Ask::refused;
    QTextStream out(refused ? stderr : stdout);
    out << line.text;
    if (refused)
        out << Qt::endl;
    return refused ? 1 : 0;
}

void TolvanApp::prepare()
{
    QApplication::setApplicationName(QStringLiteral("Tolvan"));
    QApplication::setApplicationVersion(QStringLiteral(TOLVAN_VERSION));
    QApplication::setDesktopFileName(DesktopInstall::id);
    QApplication::setWindowIcon(QIcon(DesktopInstall::iconResource));
    QApplication::setStyle(new ThemeStyle);
}

std::unique_ptr<TolvanApp> TolvanApp::standard(UserDefaults &defaults)
{
    return std::make_unique<TolvanApp>(
        StudioEnvironment::standard(&defaults), InstanceChannel::standardName());
}

void TolvanApp::quit()
{
    if (m_window && !m_window->close())
        return;
    QCoreApplication::quit();
}

MainWindow *TolvanApp::mainWindow() const
{
    return m_window;
}

ProvidersModel &TolvanApp::providers()
{
    if (!m_providers)
        m_providers = std::make_unique<ProvidersModel>(
            std::make_shared<FileKeyStore>(
                m_environment.supportFolder + QStringLiteral("/provider-keys.json")),
            m_environment.defaults);
    return *m_providers;
}

ThemeSettings &TolvanApp::themeSettings()
{
    if (!m_themeSettings)
        m_themeSettings = std::make_unique<ThemeSettings>(studio().settings());
    return *m_themeSettings;
}

SettingsWindow *TolvanApp::settingsWindow() const
{
    return m_settings;
}

void TolvanApp::openSettings()
{
    if (!m_settings) {
        Studio &studio = this->studio();
        m_settings = new SettingsWindow({themeSettings(), studio.scriptModel(), studio.builds(),
            studio.library(), studio.services(), studio.mcp(), studio.openscad(),
            studio.openscadInstaller(), providers()});
        m_settings->setAttribute(Qt::WA_DeleteOnClose);
        WindowJoins::joinSettings(*m_settings, studio);
        placeOverMainWindow(*m_settings);
    }
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

void TolvanApp::placeOverMainWindow(QWidget &window) const
{
    if (!m_window)
        return;
    const QRect over = m_window->frameGeometry();
    QRect place(QPoint(), window.size());
    place.moveCenter(over.center());
    // Still whole on the screen when the main window hangs past its edge.
    if (const QScreen *screen = m_window->screen()) {
        const QRect room = screen->availableGeometry();
        place.moveLeft(std::clamp(
            place.left(), room.left(), std::max(room.left(), room.right() + 1 - place.width())));
        place.moveTop(std::clamp(
            place.top(), room.top(), std::max(room.top(), room.bottom() + 1 - place.height())));
    }
    window.move(place.topLeft());
}

InstanceChannel::HandOver TolvanApp::handOver(const QStringList &files) const
{
    return m_channel->handOver(files);
}

Studio &TolvanApp::studio()
{
    if (!m_studio) {
        const QFileInfo support(m_environment.supportFolder);
        Rename::moveSupportFolder(support.path(), Rename::oldFolder, support.fileName());
        Rename::copyDefaults(Rename::oldDomain, *m_environment.defaults);
        m_studio = std::make_unique<Studio>(m_environment);
    }
    return *m_studio;
}

void TolvanApp::start(const QStringList &files)
{
    m_channel->listen();
    connect(m_channel.get(), &InstanceChannel::received, this, &TolvanApp::receive);
    BundledFont::registerFonts();
    Studio &studio = this->studio();
    // The desktop's scheme is read before the theme replaces the palette it comes with.
    m_scheme = std::make_unique<SystemScheme>();
    m_theme = std::make_unique<ThemeFollower>(themeSettings(), *m_scheme);
    m_guard = std::make_unique<CloseGuard>(studio.scriptModel(),
        [&studio](QString action) { return studio.canLeaveOpenScript(std::move(action)); });
    m_guard->guardSession();
    // Sorted on the pool while the window is made.
    if (!files.isEmpty())
        studio.receiver().receive(files);

    m_window = new MainWindow(studio, MainPanes::make(studio, nullptr, &providers()));
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    WindowJoins::joinApplication(*m_window, *this);
    m_prompts->setWindow(m_window);
    m_guard->install(m_window);
    m_keys = std::make_unique<KeyMonitor>(studio.quickLook(), m_window);
    returnHeapAfterBuilds(studio);
    if (files.isEmpty())
        m_window->show();
    else
        showOnceOpened(studio);
    DesktopInstall::install(QCoreApplication::applicationFilePath(),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

// A build reads its mesh, makes its scene and thumbnail and then frees most of that, but the C
// library keeps the freed pages for later allocations, on the main heap and in the arenas of the
// pool threads that did the work: some 8 MiB after even a small part, held while the window sits
// idle. Two seconds after a build task ends (its thumbnail written, the stage drawn), they go
// back to the system; the next allocation that needs them asks again.
void TolvanApp::returnHeapAfterBuilds(Studio &studio)
{
    m_heapReturn.setSingleShot(true);
    m_heapReturn.setInterval(std::chrono::seconds(2));
    connect(&m_heapReturn, &QTimer::timeout, this, [] { malloc_trim(0); });
    connect(&studio.tasks().build, &TaskSlot::ended, &m_heapReturn, qOverload<>(&QTimer::start));
}

// The window first shows once the script handed over is read, so its first frame shows the
// script, not the empty window it would be replaced by a few frames later; a slow disk holds the
// window back for a second at most.
void TolvanApp::showOnceOpened(Studio &studio)
{
    m_openingHold.setSingleShot(true);
    m_openingHold.setInterval(std::chrono::seconds(1));
    connect(&m_openingHold, &QTimer::timeout, this, &TolvanApp::showHeldWindow);
    const auto opened = [this, &studio] {
        if (!studio.tasks().receive.isRunning() && !studio.loadingScript())
            showHeldWindow();
    };
    connect(&studio.tasks().receive, &TaskSlot::ended, this, opened);
    connect(&studio, &Studio::loadSettled, this, opened);
    m_holding = true;
    m_openingHold.start();
}

void TolvanApp::showHeldWindow()
{
    if (!m_holding)
        return;
    m_holding = false;
    m_openingHold.stop();
    if (m_window)
        m_window->show();
}

void TolvanApp::receive(const QStringList &files)
{
    if (!files.isEmpty())
        studio().receiver().receive(files);
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
}
