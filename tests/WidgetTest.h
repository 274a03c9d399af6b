#pragma once

// What every widget test shares: a QApplication in the look the window starts with (its style, the
// theme's light palette, the bundled fonts and icons) in a temporary home, a way to make a widget
// the active window before keys are sent, and screenshots into the build folder.

#include "TolvanTest.h"

#include "App/Theme/BundledFont.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemeStyle.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWidget>

namespace WidgetTest {

class Application : public QApplication
{
public:
    Application(int &argc, char **argv)
        : QApplication(argc, argv)
    {
        setStyle(new ThemeStyle);
        BundledFont::registerFonts();
        // Also installs the bundled icon theme and the palette.
        Theme::setAppearance(Theme::Appearance::light);
    }
};

// Shows the widget as the active window, so typed keys reach it.
inline bool activate(QWidget &widget)
{
    widget.show();
    widget.activateWindow();
    return QTest::qWaitForWindowActive(&widget);
}

// The rows "light" and "dark" of a test that draws its view in both appearances, in the column
// "appearance"; the row's tag names its screenshots.
inline void appearanceRows()
{
    QTest::addColumn<Theme::Appearance>("appearance");
    QTest::newRow("light") << Theme::Appearance::light;
    QTest::newRow("dark") << Theme::Appearance::dark;
}

// The folder beside the test program where screenshots go for a person to look at.
inline QString screenshotFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder;
}

// Gives the last repaints (a palette that travels through the event queue, an animation's last
// frame) a moment before a picture is taken. A picture is looked at, never compared, so no
// assertion hangs on this pause.
inline void settleForScreenshot(int ms = 50)
{
    QTest::qWait(ms);
}

// Writes the widget's picture to screenshots/<name>.png; false when it could not be written.
inline bool screenshot(QWidget &widget, const QString &name)
{
    return widget.grab().save(
        screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

struct Dropped
{
    bool enterAccepted = false;
    bool dropAccepted = false;
};

// Drags the URLs into the middle of the widget and lets go, as the platform delivers a drop.
inline Dropped dropUrls(QWidget &widget, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = widget.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &enter);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    dropped.setAccepted(false);
    QApplication::sendEvent(&widget, &dropped);
    return {enter.isAccepted(), dropped.isAccepted()};
}

// The window's sheet of that type once it is up and takes the keys; null when none comes up in
// time.
template <typename Sheet> Sheet *shownSheet(QWidget &window, int timeout = 5000)
{
    Sheet *sheet = nullptr;
    const bool up = QTest::qWaitFor(
        [&] {
            sheet = window.findChild<Sheet *>();
            return sheet && sheet->isVisible();
        },
        timeout);
    if (!up || !QTest::qWaitForWindowExposed(sheet))
        return nullptr;
    sheet->activateWindow();
    if (!QTest::qWaitFor([sheet] { return QApplication::activeWindow() == sheet; }))
        return nullptr;
    return sheet;
}

// Whether the window's sheet of that type has closed, or was never there, within the wait.
template <typename Sheet> bool sheetGone(QWidget &window)
{
    return QTest::qWaitFor([&] {
        const auto *sheet = window.findChild<Sheet *>();
        return !sheet || !sheet->isVisible();
    });
}

} // namespace WidgetTest

#define TOLVAN_WIDGET_TEST_MAIN(TestObject)                                                        \
    TOLVAN_TEST_MAIN_IMPL(TestObject, WidgetTest::Application)
