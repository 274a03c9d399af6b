// Building the open script in the window model with the real OpenSCAD: storing and showing a
// build, reusing a kept one, the live preview and a failing build. OpenSCAD is called through a
// wrapper that writes down the arguments of every build, so a test knows what really ran.

#include "StudioFixture.h"
#include "TolvanTest.h"

#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Library/SourceKey.h"
#include "WexaCore/Scripts/IncludeCheck.h"

#include <QElapsedTimer>
#include <QImage>

using StudioTest::builds;
using StudioTest::Home;
using StudioTest::recordingOpenSCAD;

namespace {

constexpr int buildWaitMs = 60000;

// A box that OpenSCAD refuses to build when it is too wide.
QString guardedBox()
{
    return QStringLiteral("width = 20; // [10:100]\n"
                          "assert(width < 50, \"too wide\");\n"
                          "cube([width, 10, 5]);\n");
}

// Waits until the source key holds the text, its includes and the version of the program, so
// a second request sees the key the first one stored.
bool keyed(Studio &studio, const QString &script, const QString &text, const QString &program)
{
    const QString expected = SourceKey::of(text, IncludeCheck::closure(script, text, QStringList()),
        OpenSCAD::cachedAbilities(program).version);
    return QTest::qWaitFor(
        [&] { return studio.scriptModel().sourceKey() == expected; }, buildWaitMs);
}

// Waits until the builds have left `building`.
bool settledBuild(Studio &studio)
{
    return QTest::qWaitFor(
        [&] { return !studio.builds().status().is(StudioStatus::Case::building); }, buildWaitMs);
}

} // namespace

class TestStudioBuild : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildIsStoredShownAndThenReused();
    void livePreviewBuildsCoarseAndAFullBuildReplacesIt_data();
    void livePreviewBuildsCoarseAndAFullBuildReplacesIt();
    void failingBuildKeepsTheShownBuild();
    void failingBuildDuringARestoreShowsTheRestoredBuild();
    void newRequestStopsTheRunningBuild();
    void plateProgressGoesWithTheBuildTask_data();
    void plateProgressGoesWithTheBuildTask();
    void historyKeep_data();
    void historyKeep();
};

void TestStudioBuild::buildIsStoredShownAndThenReused()
{
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    const QString calls = home.path(QStringLiteral("calls.txt"));
    const QString program = recordingOpenSCAD(home, calls);
    QVERIFY(!program.isEmpty());
    auto studio = home.start(program);
    QVERIFY(StudioTest::opened(*studio, script));
    QVERIFY(keyed(*studio, script, StudioTest::boxScript(), program));
    BuildsModel &model = studio->builds();
    QVERIFY(model.valuesDirty());

    model.build(false, QStringLiteral("First"));
    QCOMPARE(model.status(), StudioStatus::building());
    QVERIFY(settledBuild(*studio));
    QCOMPARE(model.status(), StudioStatus::done());
    QCOMPARE(builds(calls).size(), 1);
    QVERIFY(builds(calls).first().contains(QLatin1String("width=20")));
    QCOMPARE(model.runs().size(), 1);
    const Run first = model.runs().first();
    QCOMPARE(model.currentRun(), first);
    QCOMPARE(first.name, QStringLiteral("First"));
    QVERIFY(!first.preview);
    QCOMPARE(first.sourceHash, studio->scriptModel().sourceKey());
    QCOMPARE(first.triangleCount, 12);
    QCOMPARE(first.size, QList<double>({20, 10, 5}));
    QVERIFY(!model.valuesDirty());
    QVERIFY(model.mesh());
    QCOMPARE(model.mesh()->triangleCount(), 12);
    QCOMPARE(studio->store().list(script), model.runs());
    QCOMPARE(StlMesh::fromData(Home::contents(studio->store().stlURL(first))).triangleCount(), 12);
    const QImage thumbnail(studio->store().thumbnailURL(first));
    QCOMPARE(thumbnail.size(), QSize(320, 320));
    QCOMPARE(studio->library().thumbs().value(script), studio->store().thumbnailURL(first));
    QCOMPARE(model.buildTimer().recent().size(), 1);
    QCOMPARE(model.buildTimer().recent().first().script, QStringLiteral("main.scad"));

    studio->scriptModel().set(QStringLiteral("width"), ParamValue::number(30));
    QCOMPARE(model.status(), StudioStatus::stale());
    model.build();
    QVERIFY(settledBuild(*studio));
    QCOMPARE(model.status(), StudioStatus::done());
    QCOMPARE(builds(calls).size(), 2);
    QCOMPARE(model.runs().size(), 2);
    QCOMPARE(model.mesh()->size()[0], 30.0);

    // The first values again: the kept build is shown, OpenSCAD does not run, the name stays.
    studio->scriptModel().set(QStringLiteral("width"), ParamValue::number(20));
    model.build(false, QStringLiteral("Ignored"));
    QVERIFY(QTest::qWaitFor([&] { return model.status() == StudioStatus::done(); }, 10000));
    QCOMPARE(model.currentRun(), first);
    QCOMPARE(model.mesh()->size()[0], 20.0);
    QCOMPARE(builds(calls).size(), 2);
    QCOMPARE(studio->store().list(script).size(), 2);
}

void TestStudioBuild::livePreviewBuildsCoarseAndAFullBuildReplacesIt_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("facets");
    QTest::newRow("absent") << 0 << 24;
    QTest::newRow("too few") << 2 << 3;
    QTest::newRow("too many") << 100 << 64;
    QTest::newRow("as set") << 40 << 40;
}

void TestStudioBuild::livePreviewBuildsCoarseAndAFullBuildReplacesIt()
{
    QFETCH(int, setting);
    QFETCH(int, facets);
    Home home;
    home.skipSamples();
    home.defaults().setBool(QStringLiteral("previewQuality"), true);
    if (setting != 0)
        home.defaults().setInt(QStringLiteral("previewFacets"), setting);
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    const QString calls = home.path(QStringLiteral("calls.txt"));
    const QString program = recordingOpenSCAD(home, calls);
    QVERIFY(!program.isEmpty());
    auto studio = home.start(program);
    QVERIFY(StudioTest::opened(*studio, script));
    QVERIFY(keyed(*studio, script, StudioTest::boxScript(), program));
    BuildsModel &model = studio->builds();
    ScriptModel &values = studio->scriptModel();
    const QString fn = QStringLiteral("$fn=") + QString::number(facets);

    // Quick changes give one preview, once the last has rested.
    QElapsedTimer clock;
    clock.start();
    std::optional<qint64> started;
    connect(&model, &BuildsModel::statusChanged, this, [&] {
        if (!started && model.status().is(StudioStatus::Case::building))
            started = clock.elapsed();
    });
    for (const int width : {30, 40, 50}) {
        QTest::qWait(100);
        values.set(QStringLiteral("width"), ParamValue::number(width));
    }
    const qint64 lastChange = clock.elapsed();
    QVERIFY(QTest::qWaitFor([&] { return started.has_value(); }, buildWaitMs));
    // A coarse timer may fire up to a twentieth early.
    QVERIFY2(*started - lastChange >= BuildsModel::livePreviewDelayMs * 19 / 20,
        qPrintable(QString::number(*started - lastChange)));
    QVERIFY(settledBuild(*studio));
    QCOMPARE(model.status(), StudioStatus::done());
    QStringList made = builds(calls);
    QCOMPARE(made.size(), 1);
    QVERIFY2(made.last().contains(QLatin1String("width=50")), qPrintable(made.last()));
    QVERIFY2(made.last().contains(fn), qPrintable(made.last()));
    QVERIFY(model.currentRun()->preview);
    QCOMPARE(model.currentRun()->sourceHash,
        *values.sourceKey() + QStringLiteral("-fn") + QString::number(facets));
    QCOMPARE(model.previewKey(values.sourceKey()), model.currentRun()->sourceHash);

    // Away and back to the shown values before the pause ends builds nothing.
    values.set(QStringLiteral("width"), ParamValue::number(60));
    values.set(QStringLiteral("width"), ParamValue::number(50));
    QTest::qWait(BuildsModel::livePreviewDelayMs * 3);
    QCOMPARE(builds(calls).size(), 1);

    // A full build of the same values runs OpenSCAD without the preview's facets and takes the
    // preview's place.
    const Run preview = *model.currentRun();
    model.build(false);
    QVERIFY(settledBuild(*studio));
    QCOMPARE(model.status(), StudioStatus::done());
    made = builds(calls);
    QCOMPARE(made.size(), 2);
    QVERIFY(!made.last().contains(QLatin1String("$fn")));
    QVERIFY(!model.currentRun()->preview);
    QCOMPARE(model.runs().size(), 1);
    QVERIFY(model.runs().first().id != preview.id);
    QVERIFY(!QFile::exists(studio->store().stlURL(preview)));
}

void TestStudioBuild::failingBuildKeepsTheShownBuild()
{
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Guarded"), guardedBox());
    auto studio = home.start();
    QVERIFY(StudioTest::opened(*studio, script));
    BuildsModel &model = studio->builds();
    model.build(false);
    QVERIFY(settledBuild(*studio));
    QCOMPARE(model.status(), StudioStatus::done());
    const Run shown = *model.currentRun();
    const std::shared_ptr<const StlMesh> mesh = model.mesh();

    studio->scriptModel().set(QStringLiteral("width"), ParamValue::number(60));
    model.build(false);
    QVERIFY(settledBuild(*studio));
    QVERIFY(model.status().is(StudioStatus::Case::failed));
    QVERIFY2(model.status().message.startsWith(QLatin1String("Assertion")),
        qPrintable(model.status().message));
    QVERIFY2(model.log().contains(QLatin1String("ERROR: Assertion")), qPrintable(model.log()));
    QCOMPARE(model.currentRun(), shown);
    QCOMPARE(model.mesh(), mesh);
    QCOMPARE(model.runs(), QList<Run>({shown}));
    QCOMPARE(studio->store().list(script), QList<Run>({shown}));

    // A value change after the failure marks the shown build stale.
    studio->scriptModel().set(QStringLiteral("width"), ParamValue::number(30));
    QCOMPARE(model.status(), StudioStatus::stale());
}

void TestStudioBuild::failingBuildDuringARestoreShowsTheRestoredBuild()
{
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Guarded"), guardedBox());
    auto studio = home.start();
    QVERIFY(StudioTest::opened(*studio, script));
    BuildsModel &model = studio->builds();
    for (const int width : {20, 30}) {
        studio->scriptModel().set(QStringLiteral("width"), ParamValue::number(width));
        model.build(false);
        QVERIFY(settledBuild(*studio));
        QCOMPARE(model.status(), StudioStatus::done());
    }
    QCOMPARE(model.runs().size(), 2);
    const Run narrow = model.runs().last();
    QCOMPARE(model.mesh()->size()[0], 30.0);

    // The build is asked for while the kept build's mesh is still being read.
    model.restore(narrow);
    studio->scriptModel().set(QStringLiteral("width"), ParamValue::number(60));
    model.build(false);
    QVERIFY(settledBuild(*studio));
    QVERIFY(model.status().is(StudioStatus::Case::failed));
    QCOMPARE(model.currentRun(), narrow);
    QVERIFY(QTest::qWaitFor([&] { return model.mesh() && model.mesh()->size()[0] == 20.0; }));
}

void TestStudioBuild::newRequestStopsTheRunningBuild()
{
    Home home;
    home.skipSamples();
    // Slow enough to be caught running.
    const QString slow = QStringLiteral("width = 20; // [10:100]\n"
                                        "$fn = 160;\n"
                                        "minkowski() { cube([width, 10, 5]); sphere(2); }\n");
    const QString script = home.project(QStringLiteral("Slow"), slow);
    const QString calls = home.path(QStringLiteral("calls.txt"));
    const QString program = recordingOpenSCAD(home, calls);
    QVERIFY(!program.isEmpty());
    auto studio = home.start(program);
    QVERIFY(StudioTest::opened(*studio, script));
    BuildsModel &model = studio->builds();
    model.build(false);
    QVERIFY(QTest::qWaitFor([&] { return builds(calls).size() == 1; }, buildWaitMs));

    // A quick one in its place: the first is stopped, never stored nor shown.
    studio->scriptModel().set(QStringLiteral("width"), ParamValue::number(30));
    model.build(true);
    QCOMPARE(model.status(), StudioStatus::building());
    QVERIFY(settledBuild(*studio));
    QCOMPARE(model.status(), StudioStatus::done());
    QCOMPARE(builds(calls).size(), 2);
    QCOMPARE(model.runs().size(), 1);
    QVERIFY(model.currentRun()->preview);
    QCOMPARE(model.currentRun()->values.value(QStringLiteral("width")), ParamValue::number(30));
    QTest::qWait(500);
    QCOMPARE(studio->store().list(script).size(), 1);
}

// How the build slot's task is replaced.
enum class Replacing { newBuild, keptBuild, closing };
Q_DECLARE_METATYPE(Replacing)

void TestStudioBuild::plateProgressGoesWithTheBuildTask_data()
{
    QTest::addColumn<Replacing>("replacing");
    QTest::newRow("new build") << Replacing::newBuild;
    QTest::newRow("kept build") << Replacing::keptBuild;
    QTest::newRow("closing") << Replacing::closing;
}

void TestStudioBuild::plateProgressGoesWithTheBuildTask()
{
    QFETCH(Replacing, replacing);
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    auto studio = home.start();
    QVERIFY(StudioTest::opened(*studio, script));
    QVERIFY(keyed(*studio, script, StudioTest::boxScript(), StudioTest::openscad));
    BuildsModel &model = studio->builds();
    model.build(false);
    QVERIFY(settledBuild(*studio));
    QCOMPARE(model.status(), StudioStatus::done());

    const QString progress = QStringLiteral("Plate 2 of 3");
    model.setPlateProgress(progress);
    QSignalSpy changes(&model, &BuildsModel::plateProgressChanged);
    switch (replacing) {
    case Replacing::newBuild:
        studio->scriptModel().set(QStringLiteral("width"), ParamValue::number(30));
        model.build(false);
        break;
    case Replacing::keptBuild:
        model.build(false);
        QCOMPARE(model.currentRun(), model.runs().first());
        break;
    case Replacing::closing:
        studio->closeScript();
        break;
    }
    QCOMPARE(model.plateProgress(), std::nullopt);
    QCOMPARE(changes.size(), 1);
    QVERIFY(settledBuild(*studio));
}

void TestStudioBuild::historyKeep_data()
{
    QTest::addColumn<std::optional<qint64>>("stored");
    QTest::addColumn<int>("keep");
    QTest::newRow("absent") << std::optional<qint64>() << 500;
    QTest::newRow("zero") << std::optional<qint64>(0) << 500;
    QTest::newRow("one") << std::optional<qint64>(1) << 10;
    QTest::newRow("negative") << std::optional<qint64>(-5) << 10;
    QTest::newRow("eleven") << std::optional<qint64>(11) << 11;
    QTest::newRow("large") << std::optional<qint64>(5000) << 5000;
}

void TestStudioBuild::historyKeep()
{
    QFETCH(std::optional<qint64>, stored);
    QFETCH(int, keep);
    QCOMPARE(BuildsModel::historyKeep(stored), keep);
}

TOLVAN_TEST_MAIN(TestStudioBuild)
#include "tst_studiobuild.moc"
