// Batches in the window model with the real OpenSCAD: progress, cancelling, what a batch keeps
// and shows, and how the rest of the window keeps to a running batch. OpenSCAD is called
// through a wrapper that writes down every build, so a test knows what really ran.

#include "StudioFixture.h"
#include "TolvanTest.h"

#include "WexaCore/Builds/BatchPlan.h"

#include <QImage>

#include <qcoro/qcorotask.h>

using StudioTest::builds;
using StudioTest::buildWaitMs;
using StudioTest::ended;
using StudioTest::Home;
using StudioTest::settledBuild;

namespace {

// A box rounded by a sphere whose facets `detail` sets: quick at the default, seconds at
// slowDetail, so a batch can be caught running. The sphere names its facets itself, so a
// preview's facet defines leave it as slow as asked.
QString roundedBox()
{
    // The sphere's radius of 2 is added on both sides, so the built mesh is about 4 wider than
    // `width`: a width of 30 gives nearly 34. Its facets stand in the script, not in the
    // arguments, which keeps previewCalls() from counting them.
    return QStringLiteral("width = 20; // [10:100]\n"
                          "detail = 16; // [8:400]\n"
                          "minkowski() { cube([width, 10, 5]); sphere(2, $fn = detail); }\n");
}

// Ten times the default of 16, and still inside the 8 to 400 the script allows.
constexpr double slowDetail = 160;

// A window model over a home of its own with the rounded box open and its first preview made.
struct Bench
{
    // Declared before `studio`, so it is destroyed after it: the window model holds pointers to
    // this home's settings and prompts.
    Home home;
    QString script;
    QString calls;
    // Empty until open() has reached its start, so the accessors below may only be called after
    // that.
    std::unique_ptr<Studio> studio;

    // Starts the window model on the recording OpenSCAD, or on `program` when one is given; in
    // that case nothing writes to `calls` and builds() finds no lines. False when the wrapper
    // can't be made, the script doesn't load or the first preview doesn't end in time.
    bool open(const QString &program = {})
    {
        home.skipSamples();
        script = home.project(QStringLiteral("Rounded"), roundedBox());
        calls = home.path(QStringLiteral("calls.txt"));
        const QString recording = StudioTest::recordingOpenSCAD(home, calls);
        if (recording.isEmpty())
            return false;
        studio = home.start(program.isEmpty() ? recording : program);
        // The load ends before the preview it started does, so both are waited for; otherwise that
        // preview could still run when a test counts its calls.
        return StudioTest::opened(*studio, script) && settled();
    }

    BuildsModel &builds() { return studio->builds(); }
    BuildHistory &history() { return studio->history(); }
    BatchModel &batches() { return studio->batches(); }
    BatchRun &batchRun() { return studio->batchRun(); }

    // Waits until the model is neither building nor opening a kept build.
    bool settled()
    {
        // A batch keeps the status at building from its first build to its last, so this also
        // waits for a whole batch. It looks at the status at once and relies on whoever started
        // the work having set it before returning. False after buildWaitMs.
        return QTest::qWaitFor(
            [this] {
                const StudioStatus &status = builds().status();
                return !status.is(StudioStatus::Case::building)
                    && !status.is(StudioStatus::Case::opening);
            },
            buildWaitMs);
    }

    // A full build of the current values with `width`.
    bool buildWidth(int width)
    {
        // The value has to be set first, as the build takes what the parameters hold when it is
        // asked for. Waiting alone is not enough: a failed build settles too, hence the check for
        // done.
        studio->parameters().set(QStringLiteral("width"), ParamValue::number(width));
        builds().build(false);
        return settled() && builds().status() == StudioStatus::done();
    }

    // Every width over the current values, each build taking seconds when `slow`.
    BatchPlan plan(const QList<int> &widths, bool slow = false) const
    {
        QList<ParamValue> values;
        for (const int width : widths)
            values.append(ParamValue::number(width));
        // A copy, so the slow detail goes into the batch only and the window's own parameter stays
        // at its value.
        ParamValues base = studio->parameters().values();
        if (slow)
            base.insert(QStringLiteral("detail"), ParamValue::number(slowDetail));
        return BatchPlan({{QStringLiteral("width"), values}}, base);
    }

    // The full builds kept, newest first.
    QList<Run> fullBuilds() const
    {
        // Previews are kept in the same store and have to be left out, or the counts in the tests
        // would depend on whether the opening preview is still there. The store's order is kept.
        QList<Run> full;
        for (const Run &run : studio->store().list(script)) {
            if (!run.preview)
                full.append(run);
        }
        return full;
    }

    // Builds OpenSCAD was asked for with a preview's facets.
    qsizetype previewCalls() const
    {
        // A preview sets its facets by a define on the command line, which a full build does
        // without, so the text `$fn=` in a recorded line tells the two apart.
        const QStringList made = StudioTest::builds(calls);
        return std::count_if(made.begin(), made.end(),
            [](const QString &call) { return call.contains(QLatin1String("$fn=")); });
    }
};

double widthOf(const Run &run)
{
    // A run without a numeric width gives -1, which no test asks for, so the comparison fails
    // instead of crashing.
    return run.values.value(QStringLiteral("width")).asNumber().value_or(-1);
}

} // namespace

// Each test makes its own home and window model, so nothing is shared between them and they can
// run in any order or alone.
class TestStudioBatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void batchShowsProgressAndKeepsItsBuilds();
    void cancelKeepsWhatWasBuilt_data();
    void cancelKeepsWhatWasBuilt();
    void windowKeepsToTheBatch_data();
    void windowKeepsToTheBatch();
    void buildRequestOvertakesTheBatch();
    void refused_data();
    void refused();
    void averageBuildSeconds_data();
    void averageBuildSeconds();
    void batchParameters();
};

void TestStudioBatch::batchShowsProgressAndKeepsItsBuilds()
{
    Bench bench;
    QVERIFY(bench.open());
    // This full build gives the batch a duration to estimate from, and a run outside the batch
    // that must stay out of its stack.
    QVERIFY(bench.buildWidth(25));
    const Run before = *bench.builds().currentRun();
    QList<int> counted;
    // Collects the count at each change of progress. A signal that comes with no progress, as when
    // the batch is over, is passed over.
    connect(&bench.batches(), &BatchModel::progressChanged, this, [&] {
        if (bench.batches().progress())
            counted.append(bench.batches().progress()->done);
    });
    // Taken after the opening preview and the build at 25, so the three widths of the batch must
    // add exactly three lines.
    const qsizetype callsBefore = builds(bench.calls).size();

    // run() returns while the batch is still going. The checks up to settled() run without the
    // event loop, so they see the state it set itself.
    bench.batchRun().run(bench.plan({10, 20, 30}));
    QVERIFY(bench.batches().isRunning());
    QCOMPARE(bench.builds().status(), StudioStatus::building());
    QVERIFY(bench.batches().progress().has_value());
    const BatchProgress started = *bench.batches().progress();
    QCOMPARE(started.done, 0);
    QCOMPARE(started.total, 3);
    QVERIFY(!started.cancelling);
    // The estimate is the average of the full builds kept. Only the one at 25 counts here, so the
    // average is its own duration.
    QCOMPARE(started.estimate, std::optional<double>(before.duration));
    QVERIFY(started.started.secsTo(QDateTime::currentDateTime()) < 5);

    QVERIFY(bench.settled());
    QCOMPARE(counted, QList<int>({0, 1, 2, 3}));
    QCOMPARE(bench.batches().progress(), std::nullopt);
    QVERIFY(!bench.batches().isRunning());
    QCOMPARE(bench.builds().status(), StudioStatus::done());
    QCOMPARE(builds(bench.calls).size(), callsBefore + 3);

    const QList<Run> kept = bench.fullBuilds();
    QCOMPARE(kept.size(), 4);
    QCOMPARE(bench.builds().runs(), bench.studio->store().list(bench.script));
    // The store lists newest first, so the batch is the first three of the four, turned round into
    // the order built: 10, 20, 30. The build at 25 is left as the last of `kept`.
    QList<Run> batch = kept.mid(0, 3);
    std::reverse(batch.begin(), batch.end());
    QCOMPARE(QList<double>({widthOf(batch[0]), widthOf(batch[1]), widthOf(batch[2])}),
        QList<double>({10, 20, 30}));
    // One stack id shared by all three, under the name the plan gives itself. Loading the picture
    // also shows that the thumbnail was written, as a missing file gives an image of size zero.
    for (const Run &run : batch) {
        QVERIFY(run.stack.has_value());
        QCOMPARE(run.stack, batch.first().stack);
        QCOMPARE(run.stackName, bench.plan({10, 20, 30}).name());
        QCOMPARE(QImage(bench.studio->store().thumbnailURL(run)).size(), QSize(320, 320));
    }
    QVERIFY(!kept.last().stack.has_value());
    // The last build of the batch is shown with its values.
    QCOMPARE(bench.builds().currentRun()->id, batch.last().id);
    QVERIFY(bench.builds().mesh());
    QCOMPARE(bench.builds().mesh()->size()[0], batch.last().size.first());
    QVERIFY(bench.builds().mesh()->size()[0] > widthOf(batch[1]) + 2);
    QCOMPARE(
        bench.studio->parameters().values().value(QStringLiteral("width")), ParamValue::number(30));
    QCOMPARE(bench.studio->library().thumbs().value(bench.script),
        bench.studio->store().thumbnailURL(batch.last()));
}

void TestStudioBatch::cancelKeepsWhatWasBuilt_data()
{
    QTest::addColumn<int>("cancelAfter");
    QTest::addColumn<StudioStatus>("status");
    // With nothing built there is no result to show, so the window goes back to idle instead of
    // done.
    QTest::newRow("before the first") << 0 << StudioStatus::idle();
    QTest::newRow("after the first") << 1 << StudioStatus::done();
    QTest::newRow("after the second") << 2 << StudioStatus::done();
}

void TestStudioBatch::cancelKeepsWhatWasBuilt()
{
    QFETCH(int, cancelAfter);
    QFETCH(StudioStatus, status);
    Bench bench;
    QVERIFY(bench.open());
    // Slow builds, so the cancel comes while one is running, and four widths, so there is still
    // something left to cancel after the second.
    bench.batchRun().run(bench.plan({20, 30, 40, 50}, true));
    // Progress is empty when no batch runs, so it is checked before it is read. For 0 the
    // condition holds at once, and the first build is cancelled as it starts.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return bench.batches().progress() && bench.batches().progress()->done == cancelAfter;
        },
        buildWaitMs));
    bench.batches().cancel();
    // Cancelling only asks: the batch counts as running, and the status stays at building, until
    // its task has wound up.
    QVERIFY(bench.batches().progress()->cancelling);
    QVERIFY(bench.batches().isRunning());
    QCOMPARE(bench.builds().status(), StudioStatus::building());

    QVERIFY(bench.settled());
    QCOMPARE(bench.builds().status(), status);
    QCOMPARE(bench.batches().progress(), std::nullopt);
    QVERIFY(!bench.batches().isRunning());
    const QList<Run> kept = bench.fullBuilds();
    // The build that was running at the cancel is not kept, only those finished before it.
    QCOMPARE(kept.size(), cancelAfter);
    if (cancelAfter == 0)
        return;
    QCOMPARE(bench.builds().currentRun()->id, kept.first().id);
    // The widths start at 20 in steps of 10, so the last one kept after one build is 10 * 2 = 20,
    // and after two 10 * 3 = 30.
    QCOMPARE(widthOf(kept.first()), 10.0 * (cancelAfter + 1));
    QVERIFY(bench.builds().mesh());
    // Two or more are stacked; one stays by itself.
    QCOMPARE(kept.first().stack.has_value(), cancelAfter > 1);
}

// What is done to the window while a batch runs.
enum class During { valueChange, step, switchPreview };
Q_DECLARE_METATYPE(During)

void TestStudioBatch::windowKeepsToTheBatch_data()
{
    QTest::addColumn<During>("during");
    QTest::newRow("value change") << During::valueChange;
    QTest::newRow("step") << During::step;
    QTest::newRow("switching live preview") << During::switchPreview;
}

void TestStudioBatch::windowKeepsToTheBatch()
{
    QFETCH(During, during);
    Bench bench;
    // Written before open() starts the window model. Live preview is on except where the test
    // switches it on itself, so that this is a real change.
    bench.home.defaults().setBool(
        QStringLiteral("previewQuality"), during != During::switchPreview);
    QVERIFY(bench.open());
    QVERIFY(bench.buildWidth(25));
    QVERIFY(bench.buildWidth(35));
    // Two runs are needed for the step case, which would otherwise have nowhere to go.
    QCOMPARE(bench.builds().runs().size(), 2);
    // A value change pending when the batch starts is dropped with it.
    bench.studio->parameters().set(QStringLiteral("width"), ParamValue::number(45));
    bench.batchRun().run(bench.plan({20, 30}, true));
    QVERIFY(bench.batches().isRunning());
    // Both are noted once the batch has started, so any difference later comes from what is done
    // during it.
    const std::optional<Run> shown = bench.builds().currentRun();
    const qsizetype previews = bench.previewCalls();

    switch (during) {
    case During::valueChange:
        bench.studio->parameters().set(QStringLiteral("width"), ParamValue::number(70));
        break;
    case During::step:
        bench.history().step(1);
        break;
    case During::switchPreview:
        bench.builds().setPreviewing(true);
        break;
    }
    // To show that something does not happen, the test first waits until it would have: the delay
    // of the live preview is over and no build task is left in its frame. The slow detail keeps
    // the batch running meanwhile.
    QVERIFY(QTest::qWaitFor([&] { return !bench.builds().livePreviewPending(); }, buildWaitMs));
    QVERIFY(ended(bench.studio->tasks().build));
    QVERIFY(bench.batches().isRunning());
    QCOMPARE(bench.batches().progress()->total, 2);
    QCOMPARE(bench.builds().status(), StudioStatus::building());
    QCOMPARE(bench.builds().currentRun(), shown);
    QCOMPARE(bench.previewCalls(), previews);

    QVERIFY(bench.settled());
    QCOMPARE(bench.builds().status(), StudioStatus::done());
    // Still the same after the batch: a preview held back while it ran is not made up for
    // afterwards.
    QCOMPARE(bench.previewCalls(), previews);
    const QList<Run> kept = bench.fullBuilds();
    // The builds at 25 and 35 and the two of the batch.
    QCOMPARE(kept.size(), 4);
    QVERIFY(kept.first().stack.has_value());
    QCOMPARE(bench.builds().currentRun()->id, kept.first().id);
    // The last build of the batch brings its values with it, so 30 replaces the 70 set in the
    // value change case.
    QCOMPARE(
        bench.studio->parameters().values().value(QStringLiteral("width")), ParamValue::number(30));
}

void TestStudioBatch::buildRequestOvertakesTheBatch()
{
    Bench bench;
    QVERIFY(bench.open());
    bench.batchRun().run(bench.plan({20, 30, 40}, true));
    // With one build done the second is under way, so the request below cuts into a running build.
    QVERIFY(QTest::qWaitFor(
        [&] { return bench.batches().progress() && bench.batches().progress()->done == 1; },
        buildWaitMs));

    bench.studio->parameters().set(QStringLiteral("width"), ParamValue::number(60));
    bench.builds().build(false);
    // Unlike cancel(), which leaves the progress up until the batch has ended, a build request
    // takes it down before build() returns.
    QCOMPARE(bench.batches().progress(), std::nullopt);
    QVERIFY(!bench.batches().isRunning());
    QVERIFY(bench.settled());
    QCOMPARE(bench.builds().status(), StudioStatus::done());
    const Run mine = *bench.builds().currentRun();
    QCOMPARE(widthOf(mine), 60.0);
    const QString log = bench.builds().log();

    // The overtaken batch ends on its own and leaves the window as the build left it.
    QVERIFY(ended(bench.studio->tasks().batch));
    // The batch's task can outlive the build that replaced it, so run, status, log and values are
    // compared again once it has gone.
    QCOMPARE(bench.builds().currentRun(), mine);
    QCOMPARE(bench.builds().status(), StudioStatus::done());
    QCOMPARE(bench.builds().log(), log);
    QCOMPARE(bench.batches().progress(), std::nullopt);
    QCOMPARE(
        bench.studio->parameters().values().value(QStringLiteral("width")), ParamValue::number(60));
    // Width 20 from the batch and width 60 asked for by hand; the build that was overtaken is not
    // kept.
    QCOMPARE(bench.fullBuilds().size(), 2);
}

// What stands in the way of a batch.
enum class Obstacle { build, batch, noScript, noOpenSCAD };
Q_DECLARE_METATYPE(Obstacle)

void TestStudioBatch::refused_data()
{
    QTest::addColumn<Obstacle>("obstacle");
    QTest::newRow("a build runs") << Obstacle::build;
    QTest::newRow("a batch runs") << Obstacle::batch;
    QTest::newRow("no script") << Obstacle::noScript;
    QTest::newRow("no OpenSCAD") << Obstacle::noOpenSCAD;
}

void TestStudioBatch::refused()
{
    QFETCH(Obstacle, obstacle);
    Bench bench;
    // The home exists as soon as the bench does, so its path can be used before open(). No file is
    // at that path, and the script still has to load without a program.
    QVERIFY(
        bench.open(obstacle == Obstacle::noOpenSCAD ? bench.home.path(QStringLiteral("no-openscad"))
                                                    : QString()));
    const BatchPlan plan = bench.plan({20, 30}, true);
    switch (obstacle) {
    case Obstacle::build:
        // The slow detail keeps this build running until the batch has been refused.
        bench.studio->parameters().set(QStringLiteral("detail"), ParamValue::number(slowDetail));
        bench.builds().build(false);
        break;
    case Obstacle::batch:
        bench.batchRun().run(plan);
        break;
    case Obstacle::noScript:
        bench.studio->closeScript();
        break;
    case Obstacle::noOpenSCAD:
        break;
    }
    // Taken after the obstacle is in place: a refused batch has to leave the running build or
    // batch exactly as it was.
    const StudioStatus status = bench.builds().status();
    const std::optional<BatchProgress> progress = bench.batches().progress();
    // Turned on so that the two kinds of refusal can be told apart: a missing OpenSCAD turns it
    // off and reports a failure, the others leave it and the status alone.
    bench.batches().setShowBatch(true);

    // Runs the event loop until the task ends; an empty outcome means the batch was refused. The
    // widths 70 and 80 are used nowhere else in this test, so a build of them would show in the
    // recorded calls.
    const std::optional<BatchOutcome> outcome
        = QCoro::waitFor(bench.batchRun().runAndWait(bench.plan({70, 80})));
    QCOMPARE(outcome.has_value(), false);
    QCOMPARE(bench.batches().progress(), progress);
    if (obstacle == Obstacle::noOpenSCAD) {
        QVERIFY(bench.builds().status().is(StudioStatus::Case::failed));
        QVERIFY2(bench.builds().status().message.contains(QLatin1String("OpenSCAD")),
            qPrintable(bench.builds().status().message));
        QVERIFY(!bench.batches().showBatch());
    } else {
        QCOMPARE(bench.builds().status(), status);
        QVERIFY(bench.batches().showBatch());
    }
    // The obstacle's own builds have to end first, so the list of calls is complete when it is
    // searched.
    QVERIFY(bench.settled());
    // Only what ran before is built.
    for (const QString &call : builds(bench.calls))
        QVERIFY2(!call.contains(QLatin1String("width=70")), qPrintable(call));
}

void TestStudioBatch::averageBuildSeconds_data()
{
    // The two lists go together by index, newest run first; `coarse` marks the runs that must not
    // count.
    QTest::addColumn<QList<double>>("durations");
    QTest::addColumn<QList<bool>>("coarse");
    QTest::addColumn<std::optional<double>>("average");
    QTest::newRow("nothing kept") << QList<double>() << QList<bool>() << std::optional<double>();
    QTest::newRow("only previews and cards")
        << QList<double>({1, 2}) << QList<bool>({true, true}) << std::optional<double>();
    QTest::newRow("one full build")
        << QList<double>({9, 2.5}) << QList<bool>({true, false}) << std::optional<double>(2.5);
    // (1 + 2 + 3 + 4 + 5) / 5 = 3; the older 6 and 7 are left out.
    QTest::newRow("the newest five of seven") << QList<double>({1, 2, 3, 4, 5, 6, 7})
                                              << QList<bool>(7, false) << std::optional<double>(3);
    // The two of 100 are skipped without using up a place among the five: (2 + 4 + 6 + 8 + 10) / 5
    // = 6, and 12 is one too many.
    QTest::newRow("coarse ones between")
        << QList<double>({2, 100, 4, 6, 100, 8, 10, 12})
        << QList<bool>({false, true, false, false, true, false, false, false})
        << std::optional<double>(6);
}

void TestStudioBatch::averageBuildSeconds()
{
    QFETCH(QList<double>, durations);
    QFETCH(QList<bool>, coarse);
    QFETCH(std::optional<double>, average);
    Home home;
    home.skipSamples();
    auto studio = home.start();
    QList<Run> runs;
    for (qsizetype i = 0; i < durations.size(); ++i) {
        Run run;
        run.id = QUuid::createUuid();
        run.duration = durations[i];
        // Previews and imported cards alternate, so both are left out.
        run.preview = coarse[i] && i % 2 == 0;
        // A coarse run at an odd index is an imported card, at an even one a preview. In the last
        // row that makes index 1 a card and index 4 a preview.
        run.imported = coarse[i] && i % 2 == 1;
        runs.append(run);
    }
    // The runs are handed over directly, so the durations are exact and nothing has to be built.
    studio->builds().setRuns(runs);
    QCOMPARE(studio->batches().averageBuildSeconds(), average);
}

void TestStudioBatch::batchParameters()
{
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Kinds"),
        QStringLiteral("width = 20; // [10:100]\n"
                       "offset = [1, 2, 3];\n"
                       "shape = \"box\"; // [box, round]\n"
                       "cube(width);\n"));
    // No program is at that path: the parameters a batch can vary come from the script's text,
    // without a build.
    auto studio = home.start(home.path(QStringLiteral("no-openscad")));
    QVERIFY(StudioTest::opened(*studio, script));
    QStringList names;
    for (const Parameter &parameter : studio->batches().parameters())
        names.append(parameter.name);
    // The vector `offset` is left out, while the number and the choice stay in the order the
    // script declares them.
    QCOMPARE(names, QStringList({QStringLiteral("width"), QStringLiteral("shape")}));
}

TOLVAN_TEST_MAIN(TestStudioBatch)
#include "tst_studiobatch.moc"
