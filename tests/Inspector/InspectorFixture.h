#pragma once

// Widget tests of the inspector: a window model over a temporary home with one script of the
// test's own open in it.

#include "Studio/StudioFixture.h"
#include "WidgetTest.h"

#include <memory>

namespace InspectorTest {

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
