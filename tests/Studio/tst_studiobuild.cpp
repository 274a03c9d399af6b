// Building the open script in the window model with the real OpenSCAD: storing and showing a
// build, reusing a kept one, the live preview and a failing build. OpenSCAD is called through a
// wrapper that writes down the arguments of every build, so a test knows what really ran.

#include "StudioFixture.h"
#include "TolvanTest.h"

#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Library/SourceKey.h"
#include "WexaCore/Scripts/IncludeCheck.h"
#include "WexaCore/Scripts/ScriptSettings.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <limits>

using StudioTest::builds;
using StudioTest::buildWaitMs;
using StudioTest::ended;
using StudioTest::Home;
using StudioTest::keyed;
using StudioTest::recordingOpenSCAD;
using StudioTest::settledBuild;

namespace {

// A box that OpenSCAD refuses to build when it is too wide.
QString guardedBox()
{
    // The slider range reaches 100 while the assertion refuses 50 and up, so a test can set a
    // width the range allows and OpenSCAD rejects: 20 and 30 build, 60 fails.
    return QStringLiteral("width = 20; // [10:100]\n"
                          "assert(width < 50, \"too wide\");\n"
                          "cube([width, 10, 5]);\n");
}

} // namespace

// Qt Test runs the private slots in order of declaration and takes a slot ending in _data as the
// table for the test of the same name, so the two names must stay in step. Each test that opens a
// window makes its own Home and starts the window on it, so no builds, settings or call records
// pass from one test to the next.
class TestStudioBuild : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildIsStoredShownAndThenReused();
    void timingsNameTheScriptAsTheWindowDoes_data();
    void timingsNameTheScriptAsTheWindowDoes();
    void livePreviewBuildsCoarseAndAFullBuildReplacesIt_data();
    void livePreviewBuildsCoarseAndAFullBuildReplacesIt();
    void failingBuildKeepsTheShownBuild();
    void failingBuildDuringARestoreShowsTheRestoredBuild();
    void newRequestStopsTheRunningBuild();
    void renamingTheProjectStopsItsBuild_data();
    void renamingTheProjectStopsItsBuild();
    void plateProgressGoesWithTheBuildTask_data();
    void plateProgressGoesWithTheBuildTask();
    void historyKeep_data();
    void historyKeep();
    void longDefaultsBuildAndTheValuesAreKept_data();
    void longDefaultsBuildAndTheValuesAreKept();
};

// The proof of reuse is the number of recorded OpenSCAD runs: 1 after the opening preview, 2 after
// the full build at width 20, 3 after width 30, and still 3 when width 20 is asked for again.
void TestStudioBuild::buildIsStoredShownAndThenReused()
{
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    const QString calls = home.path(QStringLiteral("calls.txt"));
    const QString program = recordingOpenSCAD(home, calls);
    QVERIFY(!program.isEmpty());
    auto studio = home.start(program);
    // The script opens on a preview of its defaults.
    QVERIFY(StudioTest::openedAndBuilt(*studio, script));
    QVERIFY(keyed(*studio, script, StudioTest::boxScript(), program));
    BuildsModel &model = studio->builds();
    QCOMPARE(builds(calls).size(), 1);
    QVERIFY(model.currentRun()->preview);
    QVERIFY(!model.valuesDirty());

    model.build(false, QStringLiteral("First"));
    // The status is building as soon as build() returns, while the result comes later through the
    // event loop. Run, mesh and store may be read only after settledBuild has waited for it.
    QCOMPARE(model.status(), StudioStatus::building());
    QVERIFY(settledBuild(*studio));
    QCOMPARE(model.status(), StudioStatus::done());
    QCOMPARE(builds(calls).size(), 2);
    QVERIFY(builds(calls).last().contains(QLatin1String("width=20")));
    QVERIFY(!builds(calls).last().contains(QLatin1String("$fn")));
    // The full build takes the opening preview's place.
    QCOMPARE(model.runs().size(), 1);
    // A copy, not a reference, because the list changes with the next build and this record is
    // compared again at the end of the test.
    const Run first = model.runs().first();
    QCOMPARE(model.currentRun(), first);
    QCOMPARE(first.name, QStringLiteral("First"));
    QVERIFY(!first.preview);
    // A full build is filed under the bare source key. A preview's key has the facets added to it,
    // so the two cannot be taken for each other.
    QCOMPARE(first.sourceHash, studio->scriptModel().sourceKey());
    // A box has six flat faces of two triangles each, which makes 12.
    QCOMPARE(first.triangleCount, 12);
    QCOMPARE(first.size, QList<double>({20, 10, 5}));
    QVERIFY(!model.valuesDirty());
    QVERIFY(model.mesh());
    QCOMPARE(model.mesh()->triangleCount(), 12);
    QCOMPARE(studio->store().list(script), model.runs());
    // The STL file is read back from the store and parsed on its own, so this checks what was
    // written to disk and not just the mesh the model holds in memory.
    QCOMPARE(StlMesh::fromData(Home::contents(studio->store().stlURL(first))).triangleCount(), 12);
    const QImage thumbnail(studio->store().thumbnailURL(first));
    QCOMPARE(thumbnail.size(), QSize(320, 320));
    QCOMPARE(studio->library().thumbs().value(script), studio->store().thumbnailURL(first));
    // The opening preview's timing, then this build's.
    QCOMPARE(model.buildTimer().recent().size(), 2);
    QCOMPARE(model.buildTimer().recent().last().script, QStringLiteral("Box"));
    QVERIFY(!model.buildTimer().recent().last().preview);

    studio->parameters().set(QStringLiteral("width"), ParamValue::number(30));
    // The change alone marks the shown build stale, at once. The full build that follows has other
    // values, so it is added beside the first one and the list grows to two.
    QCOMPARE(model.status(), StudioStatus::stale());
    model.build();
    QVERIFY(settledBuild(*studio));
    QCOMPARE(model.status(), StudioStatus::done());
    QCOMPARE(builds(calls).size(), 3);
    QCOMPARE(model.runs().size(), 2);
    QCOMPARE(model.mesh()->size()[0], 30.0);

    // The first values again: the kept build is shown, OpenSCAD does not run, the name stays.
    studio->parameters().set(QStringLiteral("width"), ParamValue::number(20));
    model.build(false, QStringLiteral("Ignored"));
    QVERIFY(QTest::qWaitFor([&] { return model.status() == StudioStatus::done(); }, 10000));
    QCOMPARE(model.currentRun(), first);
    // The width is checked as well as the run, since the record could change while the mesh of the
    // 30 wide box stayed on show.
    QCOMPARE(model.mesh()->size()[0], 20.0);
    QCOMPARE(builds(calls).size(), 3);
    QCOMPARE(studio->store().list(script).size(), 2);
}

void TestStudioBuild::timingsNameTheScriptAsTheWindowDoes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    // A main.scad goes by its project's name, Box, and another script by its own file name without
    // the ending, so lid.scad gives lid.
    QTest::newRow("a project's main script") << "main.scad"
                                             << "Box";
    QTest::newRow("another script of the project") << "lid.scad"
                                                   << "lid";
}

// Copy Build Timings tells the builds of several projects apart, though each is a main.scad.
void TestStudioBuild::timingsNameTheScriptAsTheWindowDoes()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    Home home;
    home.skipSamples();
    home.project(QStringLiteral("Box"), StudioTest::boxScript());
    // For main.scad this is the file project() has just written, which the next line overwrites.
    // For lid.scad it is a second script in the same folder.
    const QString script = home.path(QStringLiteral("Documents/Tolvan/Box/src/") + file);
    Home::write(script, StudioTest::boxScript(30));
    auto studio = home.start();
    QVERIFY(StudioTest::openedAndBuilt(*studio, script));
    const QList<BuildTiming> &timings = studio->builds().buildTimer().recent();
    QCOMPARE(timings.size(), 1);
    QCOMPARE(timings.constFirst().script, name);
    // The newline and the tab pin the name to a whole first column of a line below the report's
    // first one. A bare search for the name could also match inside a longer name or a path.
    QVERIFY2(studio->builds().buildTimer().report().contains(QLatin1Char('\n') + name + u'\t'),
        qPrintable(studio->builds().buildTimer().report()));
}

void TestStudioBuild::livePreviewBuildsCoarseAndAFullBuildReplacesIt_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("facets");
    // The setting is held between 3 and 64 facets, with 24 when there is none: 2 is raised to 3,
    // 100 is lowered to 64 and 40 passes unchanged.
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
    // Zero is this table's mark for no setting. The key is then left unwritten, so the row tests a
    // missing setting and not a stored zero.
    if (setting != 0)
        home.defaults().setInt(QStringLiteral("previewFacets"), setting);
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    const QString calls = home.path(QStringLiteral("calls.txt"));
    const QString program = recordingOpenSCAD(home, calls);
    QVERIFY(!program.isEmpty());
    auto studio = home.start(program);
    QVERIFY(StudioTest::openedAndBuilt(*studio, script));
    QVERIFY(keyed(*studio, script, StudioTest::boxScript(), program));
    BuildsModel &model = studio->builds();
    ScriptModel &values = studio->scriptModel();
    ScriptParameters &parameters = studio->parameters();
    const QString fn = QStringLiteral("$fn=") + QString::number(facets);
    // The opening preview, at the same facets.
    QStringList made = builds(calls);
    QCOMPARE(made.size(), 1);
    QVERIFY2(made.last().contains(fn), qPrintable(made.last()));

    // Quick changes give one preview, once the last has rested.
    QElapsedTimer clock;
    clock.start();
    // Holds the time of the first change to building and ignores later ones. It is taken inside
    // the signal's handler, because a time read after the wait below would include the wait's own
    // polling interval.
    std::optional<qint64> started;
    connect(&model, &BuildsModel::statusChanged, this, [&] {
        if (!started && model.status().is(StudioStatus::Case::building))
            started = clock.elapsed();
    });
    // The three changes are 100 ms apart and each must start the pause afresh. If one did not, a
    // preview at width 30 or 40 would run too, and the count of two builds further down would
    // fail.
    for (const int width : {30, 40, 50}) {
        // A typing pace, quicker than the pause: nothing is waited for here.
        QTest::qWait(100);
        parameters.set(QStringLiteral("width"), ParamValue::number(width));
    }
    // Read after the last change has been made, so the measured gap can come out slightly shorter
    // than the real one. The limit below multiplies before it divides, since 19 / 20 in whole
    // numbers is 0; a delay of 400 ms would give 380.
    const qint64 lastChange = clock.elapsed();
    QVERIFY(QTest::qWaitFor([&] { return started.has_value(); }, buildWaitMs));
    // A coarse timer may fire up to a twentieth early.
    QVERIFY2(*started - lastChange >= BuildsModel::livePreviewDelayMs * 19 / 20,
        qPrintable(QString::number(*started - lastChange)));
    QVERIFY(settledBuild(*studio));
    QCOMPARE(model.status(), StudioStatus::done());
    made = builds(calls);
    QCOMPARE(made.size(), 2);
    QVERIFY2(made.last().contains(QLatin1String("width=50")), qPrintable(made.last()));
    QVERIFY2(made.last().contains(fn), qPrintable(made.last()));
    QVERIFY(model.currentRun()->preview);
    // The key of a preview is the source key with the facets appended, for example "-fn24". A
    // preview at other facets, or a full build of the same values, therefore has another key.
    QCOMPARE(model.currentRun()->sourceHash,
        *values.sourceKey() + QStringLiteral("-fn") + QString::number(facets));
    QCOMPARE(model.previewKey(values.sourceKey()), model.currentRun()->sourceHash);

    // Away and back to the shown values before the pause ends builds nothing.
    parameters.set(QStringLiteral("width"), ParamValue::number(60));
    // Both changes happen without a return to the event loop, so the timer cannot fire at 60. The
    // preview stays pending although the values match the shown build again, and the check that
    // finds nothing to build comes when the pause ends.
    parameters.set(QStringLiteral("width"), ParamValue::number(50));
    QVERIFY(model.livePreviewPending());
    QVERIFY(QTest::qWaitFor([&] { return !model.livePreviewPending(); }, buildWaitMs));
    QVERIFY(ended(studio->tasks().build));
    QCOMPARE(builds(calls).size(), 2);

    // A full build of the same values runs OpenSCAD without the preview's facets and takes the
    // preview's place.
    const Run preview = *model.currentRun();
    model.build(false);
    QVERIFY(settledBuild(*studio));
    QCOMPARE(model.status(), StudioStatus::done());
    made = builds(calls);
    QCOMPARE(made.size(), 3);
    QVERIFY(!made.last().contains(QLatin1String("$fn")));
    QVERIFY(!model.currentRun()->preview);
    QCOMPARE(model.runs().size(), 1);
    // The replacement is a new run with its own id, and the preview's STL file is deleted with its
    // record. The copy taken before the build is what still gives the old id and path here.
    QVERIFY(model.runs().first().id != preview.id);
    QVERIFY(!QFile::exists(studio->store().stlURL(preview)));
}

void TestStudioBuild::failingBuildKeepsTheShownBuild()
{
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Guarded"), guardedBox());
    // No recording wrapper is needed, as nothing in this test counts OpenSCAD's runs.
    auto studio = home.start();
    QVERIFY(StudioTest::opened(*studio, script));
    BuildsModel &model = studio->builds();
    model.build(false);
    QVERIFY(settledBuild(*studio));
    QCOMPARE(model.status(), StudioStatus::done());
    const Run shown = *model.currentRun();
    // Holding the pointer lets the comparisons after each failure check that the very same mesh
    // object is still shown. A mesh that was read again with equal contents would fail them.
    const std::shared_ptr<const StlMesh> mesh = model.mesh();

    studio->parameters().set(QStringLiteral("width"), ParamValue::number(60));
    model.build(false);
    QVERIFY(settledBuild(*studio));
    QVERIFY(model.status().is(StudioStatus::Case::failed));
    // The status carries the message without OpenSCAD's "ERROR: " in front, while the log keeps
    // the full line. Only the start is compared, since the rest is OpenSCAD's own wording.
    QVERIFY2(model.status().message.startsWith(QLatin1String("Assertion")),
        qPrintable(model.status().message));
    QVERIFY2(model.log().contains(QLatin1String("ERROR: Assertion")), qPrintable(model.log()));
    QCOMPARE(model.currentRun(), shown);
    QCOMPARE(model.mesh(), mesh);
    QCOMPARE(model.runs(), QList<Run>({shown}));
    QCOMPARE(studio->store().list(script), QList<Run>({shown}));

    // A value that cannot be written for OpenSCAD fails with its sentence and no log.
    studio->parameters().set(
        QStringLiteral("width"), ParamValue::number(std::numeric_limits<double>::infinity()));
    model.build(false);
    QVERIFY(settledBuild(*studio));
    QCOMPARE(
        model.status(), StudioStatus::failed(QStringLiteral("width: expected a finite number.")));
    // The log still held the failed assertion from the build before, so this also checks that a
    // new request clears the old text.
    QCOMPARE(model.log(), QString());
    QCOMPARE(model.currentRun(), shown);
    QCOMPARE(model.mesh(), mesh);

    // A value change after the failure marks the shown build stale.
    studio->parameters().set(QStringLiteral("width"), ParamValue::number(30));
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
        studio->parameters().set(QStringLiteral("width"), ParamValue::number(width));
        model.build(false);
        QVERIFY(settledBuild(*studio));
        QCOMPARE(model.status(), StudioStatus::done());
    }
    QCOMPARE(model.runs().size(), 2);
    // Runs are listed newest first, so the last one is the build made at width 20, while the mesh
    // on show is 30 wide. The two widths tell at the end which mesh is really displayed.
    const Run narrow = model.runs().last();
    QCOMPARE(model.mesh()->size()[0], 30.0);

    // The build is asked for while the kept build's mesh is still being read.
    model.restore(narrow);
    studio->parameters().set(QStringLiteral("width"), ParamValue::number(60));
    model.build(false);
    // Nothing between the restore and this wait has returned to the event loop, so the kept mesh
    // cannot have been delivered before the failing build was asked for.
    QVERIFY(settledBuild(*studio));
    QVERIFY(model.status().is(StudioStatus::Case::failed));
    // The restored run is current by now, but its mesh may arrive later, hence the wait on the
    // next line. If the failure dropped the pending read, the 30 wide mesh would stay under the
    // record of the 20 wide box.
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
    QVERIFY(StudioTest::openedAndBuilt(*studio, script));
    BuildsModel &model = studio->builds();
    QCOMPARE(builds(calls).size(), 1);
    model.build(false);
    // The second recorded call shows that OpenSCAD has really been launched. Without this wait the
    // next request might replace a build that had not started, and stopping a running one would go
    // untested.
    QVERIFY(QTest::qWaitFor([&] { return builds(calls).size() == 2; }, buildWaitMs));

    // A quick one in its place: the first is stopped, never stored nor shown.
    studio->parameters().set(QStringLiteral("width"), ParamValue::number(30));
    model.build(true);
    QCOMPARE(model.status(), StudioStatus::building());
    QVERIFY(settledBuild(*studio));
    QCOMPARE(model.status(), StudioStatus::done());
    // The stopped build counts too, because its arguments were written down when it started: the
    // opening preview, the stopped full build and the new preview.
    QCOMPARE(builds(calls).size(), 3);
    // The new preview takes the opening one's place.
    QCOMPARE(model.runs().size(), 1);
    QVERIFY(model.currentRun()->preview);
    QCOMPARE(model.currentRun()->values.value(QStringLiteral("width")), ParamValue::number(30));
    // The slot must be empty before the store is read. A stopped build that was still finishing
    // could otherwise add its run after the check had passed.
    QVERIFY(ended(studio->tasks().build));
    QCOMPARE(studio->store().list(script).size(), 1);
}

void TestStudioBuild::renamingTheProjectStopsItsBuild_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("renamed");
    // The first name is free and the project's folder moves. The second belongs to the other
    // project, so the renaming is refused with an error and the script stays where it is; the
    // running build is stopped in both cases.
    QTest::newRow("renamed") << QStringLiteral("Crate") << true;
    QTest::newRow("name taken") << QStringLiteral("Taken") << false;
}

void TestStudioBuild::renamingTheProjectStopsItsBuild()
{
    QFETCH(QString, name);
    QFETCH(bool, renamed);

    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    const QString taken = home.project(QStringLiteral("Taken"), StudioTest::boxScript());
    auto studio = home.start();
    LibraryModel &library = studio->library();
    studio->receiver().add({home.path(QStringLiteral("Documents/Tolvan"))});
    QVERIFY(QTest::qWaitFor([&] { return library.visibleProjects().size() == 2; }));
    QVERIFY(StudioTest::opened(*studio, script));
    const QList<Project> projects = library.visibleProjects();
    // The project is found by the path of its script, so the test does not depend on the order in
    // which the library lists the two.
    const auto box = std::find_if(projects.cbegin(), projects.cend(), [&](const Project &project) {
        return std::any_of(project.scripts.cbegin(), project.scripts.cend(),
            [&](const ScriptEntry &entry) { return entry.path == script; });
    });
    QVERIFY(box != projects.cend());
    const Project project = *box;

    BuildsModel &model = studio->builds();
    model.build(false);
    QCOMPARE(model.status(), StudioStatus::building());
    // Whether the build still ran when the project had moved and the sheet closed.
    std::optional<bool> buildingWhenMoved;
    connect(&studio->projectActions(), &ProjectActions::renamingChanged, this, [&] {
        if (!studio->projectActions().renaming())
            buildingWhenMoved = studio->tasks().build.isRunning();
    });
    studio->projectActions().setRenaming(project);
    studio->projectActions().setRenameName(name);
    studio->projectActions().renameProject();
    QCOMPARE(studio->projectActions().renameError().has_value(), !renamed);
    if (renamed)
        QCOMPARE(buildingWhenMoved, std::optional(false));
    // Checked straight after the call, before any waiting, so the build was stopped by the
    // renaming and did not just come to its end.
    QVERIFY(!studio->tasks().build.isRunning());

    // The stopped build has left, so nothing of it can still be stored.
    QVERIFY(ended(studio->tasks().build));
    const QString now
        = renamed ? home.path(QStringLiteral("Documents/Tolvan/Crate/src/main.scad")) : script;
    // The moved script is opened again where it went, and its opening has ended.
    QTRY_COMPARE_WITH_TIMEOUT(studio->scriptModel().script(), std::optional(now), buildWaitMs);
    QVERIFY(StudioTest::settled(*studio));
    QVERIFY(QTest::qWaitFor(
        [&] {
            return !model.status().is(StudioStatus::Case::building)
                && !model.status().is(StudioStatus::Case::opening);
        },
        StudioTest::buildWaitMs));
    // The stopped full build kept nothing. The moved script, never built, reopens on its first
    // preview; the one left in place stays stale.
    const auto fullBuilds = [](const QList<Run> &runs) {
        // Previews are left out of the count, because the moved script makes one of its own when
        // it is opened again. Only a full build here could have come from the stopped request.
        return std::count_if(
            runs.cbegin(), runs.cend(), [](const Run &run) { return !run.preview; });
    };
    QCOMPARE(fullBuilds(model.runs()), 0);
    if (!renamed) {
        QCOMPARE(model.status(), StudioStatus::stale());
        QVERIFY(model.runs().isEmpty());
    }
    // A second store on the same folder, so the lists do not come from the window's own store
    // object. They are checked for the new path, for the project whose name was asked for, and
    // after a move for the old path.
    const RunStore store(studio->store().root());
    QCOMPARE(fullBuilds(store.list(now)), 0);
    QVERIFY(store.list(taken).isEmpty());
    if (renamed)
        QVERIFY(store.list(script).isEmpty());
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
    // The text is set by hand, and before the spy is made, so the one signal counted below is the
    // clearing and not this change.
    model.setPlateProgress(progress);
    QSignalSpy changes(&model, &BuildsModel::plateProgressChanged);
    switch (replacing) {
    case Replacing::newBuild:
        studio->parameters().set(QStringLiteral("width"), ParamValue::number(30));
        model.build(false);
        break;
    case Replacing::keptBuild:
        // The values are those of the build just made, so the kept build is shown within the call
        // itself.
        model.build(false);
        QCOMPARE(model.currentRun(), model.runs().first());
        break;
    case Replacing::closing:
        studio->closeScript();
        break;
    }
    // Read before the event loop runs again: the old text must be gone as soon as the task is
    // replaced, not when the new one ends. One signal means it was cleared once.
    QCOMPARE(model.plateProgress(), std::nullopt);
    QCOMPARE(changes.size(), 1);
    QVERIFY(settledBuild(*studio));
}

void TestStudioBuild::historyKeep_data()
{
    // The optional keeps a missing setting apart from a stored zero, though both give the same
    // result.
    QTest::addColumn<std::optional<qint64>>("stored");
    QTest::addColumn<int>("keep");
    // Missing and zero give 500. Anything else below 10, negative numbers included, is raised to
    // 10; 11 is just above that limit, and 5000 shows that 500 is a default and not a ceiling.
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

// A default past the 128 KiB Linux takes in one argument, and past the values file's cap once
// written out, beside a slider the user moves.
void TestStudioBuild::longDefaultsBuildAndTheValuesAreKept_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("literal");
    QTest::addColumn<double>("depth");
    // Joined with a comma and a space, the numbers 0 to 69999 make 478,890 characters with the
    // brackets, well past the limit. The script divides the length by 1000, so the depths are 70
    // for the list and 300 for the text.
    QStringList numbers;
    for (int i = 0; i < 70000; ++i)
        numbers.append(QString::number(i));
    QTest::newRow("list of 70,000 numbers")
        << "pts" << QLatin1Char('[') + numbers.join(QStringLiteral(", ")) + QLatin1Char(']')
        << 70.0;
    QTest::newRow("text of 300,000 characters")
        << "label" << QLatin1Char('"') + QString(300000, QLatin1Char('a')) + QLatin1Char('"')
        << 300.0;
}

void TestStudioBuild::longDefaultsBuildAndTheValuesAreKept()
{
    QFETCH(QString, name);
    QFETCH(QString, literal);
    QFETCH(double, depth);
    Home home;
    home.skipSamples();
    // The box's depth comes from the length of the long value, so a value that was cut short or
    // lost on its way to OpenSCAD would show in the mesh's size.
    const QString text = QStringLiteral("width = 20; // [10:100]\n%1 = %2;\n"
                                        "cube([width, len(%1) / 1000, 5]);\n")
                             .arg(name, literal);
    const QString script = home.project(QStringLiteral("Long"), text);
    const QString calls = home.path(QStringLiteral("calls.txt"));
    const QString program = recordingOpenSCAD(home, calls);
    QVERIFY(!program.isEmpty());
    auto studio = home.start(program);
    QVERIFY(StudioTest::openedAndBuilt(*studio, script));
    BuildsModel &model = studio->builds();
    ScriptModel &values = studio->scriptModel();
    ScriptParameters &parameters = studio->parameters();
    QCOMPARE(model.status(), StudioStatus::done());
    QVERIFY(keyed(*studio, script, text, program));

    // The spy must exist before editing is allowed, because that switch is written at once and its
    // signal would otherwise be missed.
    QSignalSpy written(&parameters, &ScriptParameters::settingsWritten);
    values.setEditingAllowed(true);
    parameters.set(QStringLiteral("width"), ParamValue::number(35));
    model.build(false);
    QVERIFY(settledBuild(*studio));
    QCOMPARE(model.status(), StudioStatus::done());
    QCOMPARE(model.mesh()->size(), (StlMesh::Point {35, depth, 5}));
    // The same mesh as OpenSCAD gives for the script with only the slider set by hand.
    const QString hand = home.path(QStringLiteral("hand.stl"));
    QProcess openscad;
    // Run without the window or the wrapper, with the width as the one value passed in; the long
    // default comes from the script file. Equal meshes show that the window's way of passing
    // values does not change the result.
    openscad.start(StudioTest::openscad,
        {QStringLiteral("--export-format"), QStringLiteral("binstl"), QStringLiteral("-o"), hand,
            QStringLiteral("-D"), QStringLiteral("width=35"), script});
    QVERIFY(openscad.waitForFinished(buildWaitMs));
    QCOMPARE(openscad.exitCode(), 0);
    QCOMPARE(StlMesh::fromData(Home::contents(hand)), *model.mesh());
    // The build keeps every value, the long default too.
    QCOMPARE(model.currentRun()->values, parameters.values());
    QCOMPARE(model.currentRun()->values.value(name), parameters.schema().defaults().value(name));

    // The values file holds the slider and the switch; the script gives the long default back.
    // Written once for the switch, at once, and once for the slider, after its pause.
    QVERIFY(QTest::qWaitFor([&] { return written.count() == 2; }, 2000));
    QCOMPARE(values.sourceError(), std::nullopt);
    const QJsonObject stored
        = QJsonDocument::fromJson(Home::contents(ScriptSettings::url(script))).object();
    QCOMPARE(stored.value(QStringLiteral("editable")), QJsonValue(true));
    QCOMPARE(stored.value(QStringLiteral("values")).toObject().value(QStringLiteral("width")),
        QJsonValue(35));
    // Copied out because the run belongs to the window that is destroyed next.
    const ParamValues built = model.currentRun()->values;
    // The references model, values and parameters are dead from here on, so the rest of the test
    // goes through studio. The new window starts on the same Home and has just what the old one
    // left on disk.
    studio.reset();
    studio = home.start(program);
    QVERIFY(StudioTest::openedAndBuilt(*studio, script));
    QVERIFY(studio->scriptModel().editingAllowed());
    QCOMPARE(studio->parameters().values(), built);
    // The same values find the kept build: OpenSCAD does not run again.
    const qsizetype made = builds(calls).size();
    QVERIFY(keyed(*studio, script, text, program));
    studio->builds().build(false);
    QVERIFY(QTest::qWaitFor(
        [&] { return studio->builds().status() == StudioStatus::done(); }, buildWaitMs));
    QCOMPARE(builds(calls).size(), made);
    // The kept build names its long value by reference; read back, it is the value built.
    const Run &kept = *studio->builds().currentRun();
    // The width is short enough to stay in the run's record, so the long value is the one key
    // listed here. Comparing with the values and reading them from the store must both follow the
    // reference to the full value.
    QCOMPARE(kept.storedValues.keys(), QStringList {name});
    QVERIFY(kept.hasValues(built));
    QCOMPARE(studio->store().values(kept), built);
}

// Supplies the program's main function. The moc include after it is needed because a class with
// Q_OBJECT is declared in this source file and not in a header.
TOLVAN_TEST_MAIN(TestStudioBuild)
#include "tst_studiobuild.moc"
