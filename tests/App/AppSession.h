#pragma once

// The application as main() makes it, in a home of its own, and a user's hands on its window:
// clicks on the real menus, toolbar buttons and context menus, and answers to the dialogs it
// puts up. Nothing is installed into the application: the home, its settings, its desktop
// entries and the programs on its PATH are all a user's machine would have.

#include "App/Window/MainWindow.h"
#include "App/Window/TolvanApp.h"

#include "App/Studio/Studio.h"

#include "TolvanTest.h"

#include "WexaCore/Support/UserDefaults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace AppTest {

inline constexpr int buildWaitMs = 60000;

inline QString boxScript(int width = 20)
{
    return QStringLiteral("// Width of the box\n"
                          "width = %1; // [10:100]\n"
                          "\n"
                          "cube([width, 10, 5]);\n")
        .arg(width);
}

inline bool write(const QString &file, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

inline QByteArray contents(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// A shell script that appends its arguments, one line a call, to `record`.
inline bool recorder(const QString &program, const QString &record)
{
    return write(program, QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\n").arg(record).toUtf8())
        && QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The variables a session points into its home, each with what it held before (none when unset).
using Environment = std::vector<std::pair<const char *, std::optional<QByteArray>>>;

inline Environment savedEnvironment()
{
    Environment saved;
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
             "XDG_RUNTIME_DIR", "XDG_DOCUMENTS_DIR", "PATH"}) {
        saved.emplace_back(variable,
            qEnvironmentVariableIsSet(variable) ? std::optional(qgetenv(variable)) : std::nullopt);
    }
    return saved;
}

inline void restoreEnvironment(const Environment &saved)
{
    for (const auto &[variable, value] : saved) {
        if (value)
            qputenv(variable, *value);
        else
            qunsetenv(variable);
    }
}

// A home of its own for one start of the application: HOME and the XDG folders point into it
// for as long as the session lives, and a folder of recording programs leads the PATH. When the
// session goes they point back where they pointed before, so what is written after it (a file
// dialog's remembered state, say) does not make its removed home again.
class AppSession
{
public:
    AppSession()
    {
        TolvanTest::useTemporaryHome(m_home);
        keepSettingsIn(path(QStringLiteral(".config")));
        // The desktop's own opener, as xdg-utils gives it, records what it is asked to open.
        QDir().mkpath(path(QStringLiteral("bin")));
        recorder(path(QStringLiteral("bin/xdg-open")), path(QStringLiteral("opened")));
        qputenv("PATH", QFile::encodeName(path(QStringLiteral("bin"))) + ':' + qgetenv("PATH"));
        m_defaults = std::make_unique<UserDefaults>();
        // A user who has been here before: the samples were seen, the library is what the
        // test writes.
        for (const char *seen : {"samplesInstalled", "samplesImported", "samplesGrouped"})
            m_defaults->setBool(QString::fromLatin1(seen), true);
    }

    ~AppSession()
    {
        m_app.reset();
        m_defaults.reset();
        restoreEnvironment(m_before);
        keepSettingsIn(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }

    AppSession(const AppSession &) = delete;
    AppSession &operator=(const AppSession &) = delete;

    QString path(const QString &relative = {}) const
    {
        return relative.isEmpty() ? m_home.path() : m_home.path() + QLatin1Char('/') + relative;
    }

    UserDefaults &defaults() { return *m_defaults; }

    // Writes <library>/<name>/src/main.scad and returns its path.
    QString project(const QString &name, const QString &text)
    {
        const QString script = path(QStringLiteral("Documents/Tolvan/") + name + "/src/main.scad");
        write(script, text.toUtf8());
        return script;
    }

    // An application the desktop knows for the MIME types, the user's default for them, that
    // records the files it is started with into <home>/<id>.record.
    void installApplication(const QString &id, const QString &name, const QStringList &types)
    {
        const QString program = path(QStringLiteral("bin/") + id);
        recorder(program, record(id));
        write(path(QStringLiteral(".local/share/applications/") + id + ".desktop"),
            QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %f\nMimeType=%3;\n")
                .arg(name, program, types.join(QLatin1Char(';')))
                .toUtf8());
        QString defaults = QStringLiteral("[Default Applications]\n");
        for (const QString &type : types)
            defaults += type + QLatin1Char('=') + id + QStringLiteral(".desktop\n");
        write(path(QStringLiteral(".config/mimeapps.list")), defaults.toUtf8());
    }
    QString record(const QString &id) const { return path(id + QStringLiteral(".record")); }
    // What the desktop's opener was asked to open, one line each.
    QStringList opened() const
    {
        return QString::fromUtf8(contents(path(QStringLiteral("opened"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Starts the application as main() does, with the files of its command line.
    bool start(const QStringList &files = {})
    {
        m_app = TolvanApp::standard(*m_defaults);
        QSignalSpy started(&m_app->studio(), &Studio::started);
        m_app->start(files);
        MainWindow *shown = m_app->mainWindow();
        if (!shown || !(started.count() || started.wait(10000)))
            return false;
        // With files the window shows once the script named is read.
        if (!QTest::qWaitFor([&] { return shown->isVisible(); }, 10000))
            return false;
        shown->activateWindow();
        return QTest::qWaitForWindowActive(shown);
    }

    // Starts on the script and waits until its first build is shown.
    bool startOn(const QString &script)
    {
        if (!start({script}))
            return false;
        return QTest::qWaitFor([&] { return studio().scriptModel().script() == script; }, 10000)
            && settled();
    }

    // Waits until no build runs and the shown build is on the stage.
    bool settled()
    {
        return QTest::qWaitFor(
            [&] {
                const StudioStatus &status = studio().builds().status();
                return !status.is(StudioStatus::Case::building)
                    && !status.is(StudioStatus::Case::opening) && !studio().loadingScript()
                    && !studio().batches().progress();
            },
            buildWaitMs);
    }

    TolvanApp &app() { return *m_app; }
    Studio &studio() { return m_app->studio(); }
    MainWindow &window() { return *m_app->mainWindow(); }

private:
    // QSettings settles its user folder once a process, at its first use, whatever HOME says
    // later: the file dialog's remembered folders would all go to the first session's home and
    // make it again after it was removed.
    static void keepSettingsIn(const QString &folder)
    {
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, folder);
    }

    Environment m_before = savedEnvironment();
    QTemporaryDir m_home;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<TolvanApp> m_app;
};

// The visible top-level window with that object name, once it is up; null when none comes up.
template <typename Window = QWidget> Window *shownWindow(const QString &name, int timeout = 10000)
{
    Window *found = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (window->objectName() == name && window->isVisible())
                    found = qobject_cast<Window *>(window);
            }
            return found != nullptr;
        },
        timeout);
    if (!shown)
        return nullptr;
    return QTest::qWaitForWindowExposed(found) ? found : nullptr;
}

// The visible top-level window of that type, once it is up.
template <typename Window> Window *shownWindowOf(int timeout = 10000)
{
    Window *found = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *typed = qobject_cast<Window *>(window); typed && typed->isVisible())
                    found = typed;
            }
            return found != nullptr;
        },
        timeout);
    if (!shown)
        return nullptr;
    return QTest::qWaitForWindowExposed(found) ? found : nullptr;
}

inline QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

inline QAction *actionTitled(const QList<QAction *> &actions, const QString &title)
{
    for (QAction *action : actions) {
        if (plain(action->text()) == plain(title))
            return action;
    }
    return nullptr;
}

// Clicks the item of an open menu; false when the menu has no such enabled item.
inline bool clickItem(QMenu &menu, QAction *item)
{
    if (!item || !item->isEnabled() || !QTest::qWaitForWindowExposed(&menu))
        return false;
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(item).center());
    return true;
}

// Opens the menu of the window's menu bar and clicks the item.
inline bool clickMenu(QMainWindow &window, const QString &menuTitle, QAction *item)
{
    QMenuBar *bar = window.menuBar();
    QAction *top = actionTitled(bar->actions(), menuTitle);
    if (!top || !top->menu())
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    QMenu *menu = top->menu();
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
        return false;
    return clickItem(*menu, item);
}

// Clicks the item titled `title` of the next menu that pops up while `open` runs, also when
// `open` waits in the menu's own loop (a button's instant popup).
inline bool chooseFromPopup(const std::function<void()> &open, const QString &title)
{
    bool clicked = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        watch.stop();
        clicked = clickItem(*menu, actionTitled(menu->actions(), title));
        if (!clicked)
            menu->close();
    });
    watch.start();
    open();
    if (!QTest::qWaitFor([&] { return !watch.isActive(); }, 10000))
        return false;
    return clicked;
}

// Right-clicks the widget at the point as the platform delivers it, and clicks the item titled
// `title` of the menu that opens.
inline bool chooseFromContextMenu(QWidget &widget, const QPoint &at, const QString &title)
{
    return chooseFromPopup(
        [&] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
            QApplication::sendEvent(&widget, &event);
        },
        title);
}

// Clicks the toolbar's button for the action.
inline bool clickToolbar(QMainWindow &window, QAction *action)
{
    auto *toolbar = window.findChild<QToolBar *>(QStringLiteral("toolbar"));
    QWidget *button = toolbar ? toolbar->widgetForAction(action) : nullptr;
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// Answers the file dialog of that name (any file dialog for an empty name) as a user does: with
// the dialog the active window, types the path where its file name goes, waits until the dialog
// has taken it as its choice and presses its accept button ("Save", "Open", "Export Here", …).
// Keys reach the name field only through the active window: typed before the dialog is active,
// they leave every folder along the path chosen in its list, the root first, and the dialog takes
// that for the answer.
inline bool answerFileDialog(const QString &name, const QString &path)
{
    auto *dialog = name.isEmpty() ? shownWindowOf<QFileDialog>() : shownWindow<QFileDialog>(name);
    if (!dialog)
        return false;
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    if (!field || !buttons)
        return false;
    QAbstractButton *accept = nullptr;
    for (QAbstractButton *button : buttons->buttons()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            accept = button;
    }
    dialog->activateWindow();
    if (!accept || !QTest::qWaitForWindowActive(dialog))
        return false;
    field->setFocus();
    if (!QTest::qWaitFor([field] { return field->hasFocus(); }))
        return false;
    const QPointer<QFileDialog> guard(dialog);
    // On a loaded machine the dialog may still be reading its folder when the name is typed and
    // put its suggested name back: as a user would, type the name again until it stays.
    const bool taken = QTest::qWaitFor(
        [&] {
            if (!guard)
                return false;
            if (field->text() != path) {
                field->selectAll();
                QTest::keyClicks(field, path);
            }
            return guard->selectedFiles() == QStringList {path};
        },
        10000);
    if (!taken || !accept->isEnabled())
        return false;
    QTest::mouseClick(accept, Qt::LeftButton);
    return QTest::qWaitFor([&guard] { return !guard || !guard->isVisible(); }, 10000);
}

// Clicks the button titled `title` in the dialog.
inline bool clickButton(QWidget &dialog, const QString &title)
{
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
        if (plain(button->text()) == title && button->isVisible() && button->isEnabled()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

} // namespace AppTest
