#pragma once

// What the export tests share: a built script in a temporary home and reading back what was
// written.

#include "StudioFixture.h"

#include "WexaCore/Printing/Printer.h"

#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

namespace ExportTest {

constexpr int buildWaitMs = 60000;

// Waits until the builds have left `building`.
inline bool settledBuild(Studio &studio)
{
    return QTest::qWaitFor(
        [&] { return !studio.builds().status().is(StudioStatus::Case::building); }, buildWaitMs);
}

// Builds the open script with its current values and waits for the build to be shown.
inline bool built(Studio &studio, bool preview = false)
{
    studio.builds().build(preview);
    return settledBuild(studio) && studio.builds().status() == StudioStatus::done();
}

// The catalogue printer of that name made current.
inline PrinterList printer(const QString &name)
{
    PrinterList list;
    const auto found = std::find_if(list.items.cbegin(), list.items.cend(),
        [&name](const Printer &printer) { return printer.name == name; });
    if (found != list.items.cend())
        list.select(found->id);
    return list;
}

} // namespace ExportTest
