#pragma once

// A window model with the box script open and builds the real OpenSCAD made, for the tests of
// what is done with kept builds.

#include "StudioFixture.h"

#include "WexaCore/Library/RunStore.h"

#include <QDateTime>

namespace StudioTest {

// A window model with a script open (the box unless given) and one full build per width, newest
// first in runs.
struct Kept
{
    Home home;
    QString script;
    std::unique_ptr<Studio> studio;

    bool make(const QList<int> &widths, const QString &text = StudioTest::boxScript())
    {
        home.skipSamples();
        script = home.project(QStringLiteral("Box"), text);
        studio = home.start();
        if (!StudioTest::opened(*studio, script))
            return false;
        for (const int width : widths) {
            if (!build({{QStringLiteral("width"), ParamValue::number(width)}}))
                return false;
        }
        return model().runs().size() == widths.size();
    }

    // Sets the values and makes a full build of them.
    bool build(const ParamValues &values)
    {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            studio->parameters().set(it.key(), it.value());
        studio->builds().build(false);
        return settled() && studio->builds().status().is(StudioStatus::Case::done);
    }

    BuildsModel &model() { return studio->builds(); }
    BuildHistory &history() { return studio->history(); }

    // Waits until the model is neither building nor opening a kept build.
    bool settled()
    {
        return QTest::qWaitFor(
            [this] {
                const StudioStatus &status = model().status();
                return !status.is(StudioStatus::Case::building)
                    && !status.is(StudioStatus::Case::opening);
            },
            buildWaitMs);
    }

    // The history as a store of its own reads it from disk.
    QList<Run> stored() const { return RunStore(studio->store().root()).list(script); }

    // Gives the build at `index` of runs an export record, written as another writer would.
    void markExported(int index, const QDateTime &date = QDateTime::currentDateTimeUtc())
    {
        Run run = model().runs().at(index);
        run.exports.append({date, QStringLiteral("stl"), home.path(QStringLiteral("out.stl"))});
        RunStore(studio->store().root()).update(run);
        model().reloadRuns();
    }

    qsizetype indexOfCurrent() const
    {
        const QList<Run> &runs = studio->builds().runs();
        for (qsizetype i = 0; i < runs.size(); ++i) {
            if (studio->builds().currentRun() && runs.at(i).id == studio->builds().currentRun()->id)
                return i;
        }
        return -1;
    }
};

} // namespace StudioTest
