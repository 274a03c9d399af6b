#pragma once

// Widget tests of the inspector: the look the application starts with, and a window model over
// a temporary home with one script of the test's own open in it.

#include "Studio/StudioFixture.h"
#include "TolvanTest.h"

#include "App/Window/BundledFont.h"
#include "App/Window/Symbols.h"
#include "App/Window/Theme.h"

#include <QApplication>
#include <QStyleFactory>

#include <memory>

namespace InspectorTest {

// Fusion with the theme's palette, the bundled mono font and the bundled icons.
inline void useApplicationLook()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    BundledFont::registerFonts();
    Theme::setAppearance(Theme::Appearance::light);
    Symbols::useBundledTheme();
}

// A window model started over its own home with one script open.
struct Opened
{
    StudioTest::Home home;
    std::unique_ptr<Studio> studio;
    QString script;

    // False when the script could not be opened; `program` runs the builds.
    bool open(const QString &text, const QString &program = StudioTest::openscad)
    {
        home.skipSamples();
        script = home.project(QStringLiteral("Part"), text);
        studio = home.start(program);
        return StudioTest::opened(*studio, script);
    }
};

} // namespace InspectorTest

#ifndef TOLVAN_WIDGET_TEST_MAIN
#define TOLVAN_WIDGET_TEST_MAIN(TestObject) TOLVAN_TEST_MAIN_IMPL(TestObject, QApplication)
#endif
