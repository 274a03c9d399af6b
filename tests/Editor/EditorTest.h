#pragma once

// The main function of the editor's widget tests: a temporary home as every test has, a widget
// application with the bundled fonts registered and the light appearance, as the window starts.

#include "App/Window/BundledFont.h"
#include "App/Window/Theme.h"
#include "TolvanTest.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace EditorTest {

class Application : public QApplication
{
public:
    Application(int &argc, char **argv)
        : QApplication(argc, argv)
    {
        BundledFont::registerFonts();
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

} // namespace EditorTest

#define TOLVAN_WIDGET_TEST_MAIN(TestObject)                                                        \
    TOLVAN_TEST_MAIN_IMPL(TestObject, EditorTest::Application)
