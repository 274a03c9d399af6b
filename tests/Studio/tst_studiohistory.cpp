// The window model's history actions on builds the real OpenSCAD made: stepping, restoring,
// deleting, naming and unstacking, each read back from the store on disk by a store of its own,
// and the lists the history strip shows.

#include "KeptBuilds.h"
#include "StudioFixture.h"
#include "TolvanTest.h"

#include "WexaCore/Library/RunStore.h"

#include <QFile>

using StudioTest::Home;
using StudioTest::Kept;

namespace {

// The fresh id keeps runs apart even when their values are equal, as with the runs made from {}
// below. All other fields keep their defaults, so a test sets what it needs, such as exports or
// scriptPath, itself.
Run runWith(const ParamValues &values)
{
    Run run;
    run.id = QUuid::createUuid();
    run.values = values;
    return run;
}

} // namespace

// Qt Test runs each slot as a test, and a slot ending in _data fills the rows for the slot it is
// named after. Every test builds its own Kept or Home, so none depends on the order or the
// leftovers of another. Actions on the history can finish later, so tests wait with settled() or
// QTRY_COMPARE before they read the outcome.
class TestStudioHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stepRestoresAlongTheStrip_data();
    void stepRestoresAlongTheStrip();
    void laterRestoreWins();
    void missingMeshEmptiesTheStage();
    void deleteChangesTheStore_data();
    void deleteChangesTheStore();
    void pinAndNoteChangeOneField_data();
    void pinAndNoteChangeOneField();
    void renameChangesOnlyTheName_data();
    void renameChangesOnlyTheName();
    void stacksAreNamedAndTakenApart();
    void changes_data();
    void changes();
    void exportItemsAreNewestFirstAndStable();
    void revealPicksTheLatestExport();
};

// Runs are listed newest first, so with widths 20, 30, 40, 50 built in that order, index 0 is the
// 50 wide build and index 3 the 20 wide one. A positive offset therefore moves towards older
// builds.
void TestStudioHistory::stepRestoresAlongTheStrip_data()
{
    QTest::addColumn<int>("shown"); // index in runs, -1 for none
    QTest::addColumn<bool>("exportedOnly");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("expected"); // index in runs

    // With nothing shown there is no place to count from, so either direction lands on the newest
    // build.
    QTest::newRow("no current, +1") << -1 << false << 1 << 0;
    QTest::newRow("no current, -1") << -1 << false << -1 << 0;
    QTest::newRow("newest, -1 stays") << 0 << false << -1 << 0;
    QTest::newRow("oldest, +1 stays") << 3 << false << 1 << 3;
    // 2 + 5 would be index 7; the step stops at the last index, 3.
    QTest::newRow("+5 from 2 clamps") << 2 << false << 5 << 3;
    QTest::newRow("one older") << 1 << false << 1 << 2;
    QTest::newRow("one newer") << 2 << false << -1 << 1;
    // Builds 1 and 3 are exported; build 0 is not listed, so stepping starts at the newest listed.
    QTest::newRow("exported only, hidden current") << 0 << true << 1 << 1;
    // Only 1 and 3 are listed, so one step from 1 passes over 2 and lands on 3.
    QTest::newRow("exported only, one older") << 1 << true << 1 << 3;
}

void TestStudioHistory::stepRestoresAlongTheStrip()
{
    QFETCH(int, shown);
    QFETCH(bool, exportedOnly);
    QFETCH(int, offset);
    QFETCH(int, expected);

    Kept kept;
    QVERIFY(kept.make({20, 30, 40, 50}));
    BuildsModel &model = kept.model();
    kept.markExported(1);
    kept.markExported(3);
    // Read after the exports are marked, so that the comparison at the end shows only what
    // stepping itself wrote.
    const QList<Run> before = kept.stored();
    if (shown < 0) {
        // A build is already current after make(), so the rows without one have to clear it.
        model.setCurrentRun(std::nullopt);
    } else {
        model.restore(model.runs().at(shown));
        // This restore has to finish first, or the opening status checked after the step could be
        // left over from it.
        QVERIFY(kept.settled());
    }
    // The filter is set after the restore, which is how the shown build can be one that the strip
    // no longer lists.
    kept.history().setExportedOnly(exportedOnly);

    kept.history().step(offset);
    // Checked without waiting: step() has to report the opening before it returns. This holds for
    // the rows that stay in place too, since the same build is then restored again.
    QCOMPARE(model.status(), StudioStatus::opening());
    QVERIFY(kept.settled());
    QCOMPARE(model.status(), StudioStatus::done());
    QCOMPARE(kept.indexOfCurrent(), expected);
    const Run &target = model.runs().at(expected);
    QCOMPARE(kept.studio->parameters().values().value(QStringLiteral("width")),
        target.values.value(QStringLiteral("width")));
    QCOMPARE(model.mesh()->size()[0], target.size[0]);
    // Stepping only changes what is shown; the records on disk stay as they were.
    QCOMPARE(kept.stored(), before);
}

void TestStudioHistory::laterRestoreWins()
{
    Kept kept;
    QVERIFY(kept.make({20, 30}));
    BuildsModel &model = kept.model();
    const Run wide = model.runs().at(0);
    const Run narrow = model.runs().at(1);
    // The second restore comes before the first one's mesh is read; the first is the mesh
    // already shown, so only a late result of it could bring it back.
    model.restore(wide);
    // No wait between the two calls, so both restores are under way together.
    model.restore(narrow);
    QVERIFY(kept.settled());
    QCOMPARE(model.currentRun(), narrow);
    QCOMPARE(model.mesh()->size()[0], 20.0);
    // The mesh task has to end before the last check. A late result of the first restore would
    // show here as a size of 30 instead of 20.
    QVERIFY(StudioTest::ended(kept.studio->tasks().mesh));
    QCOMPARE(model.mesh()->size()[0], 20.0);
}

// A build whose mesh file is gone still becomes the current one, but the stage is emptied rather
// than left with the mesh of the build shown before.
void TestStudioHistory::missingMeshEmptiesTheStage()
{
    Kept kept;
    QVERIFY(kept.make({20, 30}));
    BuildsModel &model = kept.model();
    const Run narrow = model.runs().at(1);
    // The file removed belongs to the older build, which is not on the stage, so a mesh is there
    // to be cleared when the restore fails.
    QVERIFY(QFile::remove(kept.studio->store().stlURL(narrow)));
    model.restore(narrow);
    QVERIFY(kept.settled());
    QCOMPARE(model.status(), StudioStatus::failed(QStringLiteral("This build's mesh is missing.")));
    QCOMPARE(model.mesh(), nullptr);
    QCOMPARE(model.currentRun(), narrow);
}

void TestStudioHistory::deleteChangesTheStore_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("shown"); // index in runs
    QTest::addColumn<int>("deleted"); // index in runs
    QTest::addColumn<bool>("exportedOnly");
    QTest::addColumn<double>("shownWidth"); // 0 for an empty stage

    QTest::newRow("only build, shown") << QList<int> {20} << 0 << 0 << false << 0.0;
    QTest::newRow("other build") << QList<int> {20, 30} << 0 << 1 << false << 30.0;
    // The list is 40, 30, 20 wide. Taking out index 1 leaves 40 first, and that build comes on the
    // stage.
    QTest::newRow("shown, newest comes") << QList<int> {20, 30, 40} << 1 << 1 << false << 40.0;
    // The newest build is not exported, and is shown all the same.
    QTest::newRow("shown, exported only") << QList<int> {20, 30, 40} << 1 << 1 << true << 40.0;
}

void TestStudioHistory::deleteChangesTheStore()
{
    QFETCH(QList<int>, widths);
    QFETCH(int, shown);
    QFETCH(int, deleted);
    QFETCH(bool, exportedOnly);
    QFETCH(double, shownWidth);

    Kept kept;
    QVERIFY(kept.make(widths));
    BuildsModel &model = kept.model();
    if (exportedOnly)
        kept.markExported(shown);
    // Only the shown build was marked, so in the filtered row the strip has nothing left to list
    // once it is deleted.
    kept.history().setExportedOnly(exportedOnly);
    model.restore(model.runs().at(shown));
    QVERIFY(kept.settled());
    const StudioStatus statusBefore = model.status();
    const std::shared_ptr<const StlMesh> meshBefore = model.mesh();
    QList<Run> expected = kept.stored();
    // takeAt both hands over the run to delete and leaves in expected the list that should remain.
    const Run gone = expected.takeAt(deleted);

    kept.history().remove(gone);
    // The list changes some time after remove() returns. Once it has, settled() waits for any
    // restore of the next build that follows.
    QTRY_COMPARE(model.runs(), expected);
    QVERIFY(kept.settled());
    QCOMPARE(kept.stored(), expected);
    QVERIFY(!QFile::exists(kept.studio->store().stlURL(gone)));
    // An exact comparison works here because 0 is a marker written in the row, not a measured
    // size.
    if (shownWidth == 0) {
        QCOMPARE(model.currentRun(), std::nullopt);
        QCOMPARE(model.mesh(), nullptr);
        QCOMPARE(model.status(), statusBefore);
    } else if (shown != deleted) {
        // Shared pointers are compared, so this asks for the very same mesh object: deleting
        // another build must not load the shown one again.
        QCOMPARE(model.mesh(), meshBefore);
        QCOMPARE(model.status(), statusBefore);
    } else {
        QCOMPARE(model.currentRun(), expected.first());
        QCOMPARE(model.mesh()->size()[0], shownWidth);
        QCOMPARE(model.status(), StudioStatus::done());
    }
}

// Another writer names and exports the shown build after the strip listed it; pinning or noting
// the listed copy changes its one field and keeps theirs.
void TestStudioHistory::pinAndNoteChangeOneField_data()
{
    QTest::addColumn<bool>("pinnedBefore");
    // Each row gives a value to just one of pin and note. The test reads note without checking it
    // whenever pin is empty, so a row with neither would break it.
    QTest::addColumn<std::optional<bool>>("pin");
    QTest::addColumn<std::optional<QString>>("note");
    QTest::addColumn<std::optional<QString>>("expectedNote");

    const std::optional<QString> none;
    QTest::newRow("pin") << false << std::optional(true) << none << none;
    QTest::newRow("unpin") << true << std::optional(false) << none << none;
    QTest::newRow("note") << false << std::optional<bool>()
                          << std::optional(QStringLiteral(" Thin "))
                          << std::optional(QStringLiteral("Thin"));
    // The text is trimmed, and nothing is left of it, so the old note is cleared instead of an
    // empty one being kept.
    QTest::newRow("blank note") << false << std::optional<bool>()
                                << std::optional(QStringLiteral(" \n ")) << none;
}

void TestStudioHistory::pinAndNoteChangeOneField()
{
    QFETCH(bool, pinnedBefore);
    QFETCH(std::optional<bool>, pin);
    QFETCH(std::optional<QString>, note);
    QFETCH(std::optional<QString>, expectedNote);

    Kept kept;
    QVERIFY(kept.make({20, 30}));
    BuildsModel &model = kept.model();
    // Copied before the other writer's update, so it has neither their name, nor their note, nor
    // their export.
    const Run listed = *model.currentRun();
    const RunStore other(kept.studio->store().root());
    Run theirs = kept.stored().first();
    theirs.name = QStringLiteral("Theirs");
    theirs.note = QStringLiteral("Old note");
    theirs.pinned = pinnedBefore;
    theirs.exports.append({QDateTime::currentDateTimeUtc(), QStringLiteral("stl"),
        kept.home.path(QStringLiteral("out.stl"))});
    other.update(theirs);

    // Built from their record, not from the listed copy: writing the whole listed copy back would
    // lose their name and export and fail here.
    Run expected = theirs;
    // This asks whether the row has a pin value, not whether it is true; the unpin row holds false
    // and still comes this way.
    if (pin) {
        kept.history().setPinned(listed, *pin);
        expected.pinned = *pin;
    } else {
        kept.history().setNote(listed, *note);
        expected.note = expectedNote;
    }
    // The change is made on the pool; the shown build follows once it is listed again.
    QTRY_COMPARE(model.currentRun(), std::optional(expected));
    const QList<Run> stored = RunStore(kept.studio->store().root()).list(kept.script);
    // Still two builds: the change edits the record in place and adds none.
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.first(), expected);
    QCOMPARE(model.runs(), stored);
}

void TestStudioHistory::renameChangesOnlyTheName_data()
{
    QTest::addColumn<std::optional<QString>>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<QString>>("after");

    QTest::newRow("names") << std::optional<QString>() << QStringLiteral("Lid off")
                           << std::optional<QString>(QStringLiteral("Lid off"));
    // An empty name removes the name altogether; it is not stored as an empty string.
    QTest::newRow("empty clears") << std::optional<QString>(QStringLiteral("Old")) << QString()
                                  << std::optional<QString>();
}

void TestStudioHistory::renameChangesOnlyTheName()
{
    QFETCH(std::optional<QString>, before);
    QFETCH(QString, typed);
    QFETCH(std::optional<QString>, after);

    Kept kept;
    QVERIFY(kept.make({20}));
    BuildsModel &model = kept.model();
    if (before) {
        kept.history().renameCurrent(*before);
        // The first rename has to be on disk before the next step, or it could land after the
        // second one.
        QTRY_COMPARE(model.currentRun()->name, before);
        QCOMPARE(kept.stored().first().name, before);
    }
    // Another writer notes the record after the model read it: the model's copy is stale.
    const Run shown = *model.currentRun();
    RunStore(kept.studio->store().root()).setNote(shown, QStringLiteral("Printed in PETG"));

    kept.history().renameCurrent(typed);
    // The wait is on the note because the model's copy lacked it: once it appears, the record has
    // been read again from the store and not just renamed in memory.
    QTRY_COMPARE(
        model.currentRun()->note, std::optional<QString>(QStringLiteral("Printed in PETG")));
    const Run stored = kept.stored().first();
    QCOMPARE(stored.name, after);
    QCOMPARE(stored.note, std::optional<QString>(QStringLiteral("Printed in PETG")));
    // Starting from the run as shown and changing just name and note makes the comparison cover
    // every other field as well.
    Run expected = shown;
    expected.name = after;
    expected.note = stored.note;
    QCOMPARE(stored, expected);
    QCOMPARE(model.currentRun(), stored);
}

void TestStudioHistory::stacksAreNamedAndTakenApart()
{
    Kept kept;
    QVERIFY(kept.make({20, 30, 40}));
    BuildsModel &model = kept.model();
    const RunStore other(kept.studio->store().root());
    const std::optional<QUuid> stack = other.stack(model.runs().at(0), model.runs().at(1));
    QVERIFY(stack);
    // The stack was made through the other store, so the model has to read the list again to know
    // of it.
    model.reloadRuns();

    kept.history().renameStack(*stack, QStringLiteral("Lids"));
    QTRY_COMPARE(model.runs().at(0).stackName, std::optional<QString>(QStringLiteral("Lids")));
    QList<Run> stored = kept.stored();
    QCOMPARE(stored.at(0).stackName, std::optional<QString>(QStringLiteral("Lids")));
    QCOMPARE(stored.at(1).stackName, std::optional<QString>(QStringLiteral("Lids")));
    // The third build was left out of the stack, so the name must not reach it.
    QCOMPARE(stored.at(2).stackName, std::nullopt);
    QCOMPARE(model.runs(), stored);

    kept.history().dissolveStack(*stack);
    QTRY_COMPARE(model.runs().at(0).stack, std::nullopt);
    stored = kept.stored();
    // The name is kept on each run of the stack, so taking the stack apart has to clear both
    // fields on every one of them.
    for (const Run &run : stored) {
        QCOMPARE(run.stack, std::nullopt);
        QCOMPARE(run.stackName, std::nullopt);
    }
    QCOMPARE(model.runs(), stored);

    // Without an open script no stack is named.
    other.stack(model.runs().at(0), model.runs().at(1));
    // Read while the new stack exists and before the script is closed, so it supplies the stack's
    // id and the state that must not change.
    const QList<Run> unnamed = kept.stored();
    kept.studio->closeScript();
    QCOMPARE(kept.studio->scriptModel().script(), std::nullopt);
    kept.history().renameStack(*unnamed.first().stack, QStringLiteral("Never"));
    QCOMPARE(kept.stored(), unnamed);
}

// The first row shows the defaults, width 20 and lid on, which give no lines. Only values that
// differ are listed.
void TestStudioHistory::changes_data()
{
    QTest::addColumn<ParamValues>("values");
    QTest::addColumn<QStringList>("lines");

    const auto width = QStringLiteral("width");
    const auto lid = QStringLiteral("lid");
    QTest::newRow("defaults") << ParamValues {{width, ParamValue::number(20)},
        {lid, ParamValue::boolean(true)}}
                              << QStringList();
    QTest::newRow("one changed") << ParamValues {{width, ParamValue::number(35)},
        {lid, ParamValue::boolean(true)}}
                                 << QStringList {QStringLiteral("width = 35")};
    // zeta is no parameter of the script, so there is no default to compare with and it is listed
    // as it is. Width is at its default and drops out, and lid comes before zeta by name.
    QTest::newRow("removed parameter is listed, by name")
        << ParamValues {{QStringLiteral("zeta"), ParamValue::number(1)},
               {width, ParamValue::number(20)}, {lid, ParamValue::boolean(false)}}
        << QStringList {QStringLiteral("lid = off"), QStringLiteral("zeta = 1")};
}

void TestStudioHistory::changes()
{
    QFETCH(ParamValues, values);
    QFETCH(QStringList, lines);

    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    auto studio = home.start();
    QVERIFY(StudioTest::opened(*studio, script));
    // The run holds nothing but values, so the defaults it is compared with come from the open
    // script.
    QCOMPARE(studio->history().changes(runWith(values)), lines);
}

void TestStudioHistory::exportItemsAreNewestFirstAndStable()
{
    Home home;
    home.skipSamples();
    auto studio = home.start();
    BuildsModel &model = studio->builds();
    BuildHistory &history = studio->history();
    const QDateTime early = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const QDateTime late = early.addSecs(60);
    Run newer = runWith({});
    // Listed oldest first on purpose, so the expected order can't come from simply keeping the
    // order of the records.
    newer.exports = {{early, QStringLiteral("stl"), QStringLiteral("/a.stl")},
        {late, QStringLiteral("3mf"), QStringLiteral("/b.3mf")}};
    Run older = runWith({});
    older.exports = {{early, QStringLiteral("stl"), QStringLiteral("/c.stl")}};
    const Run bare = runWith({});
    // The runs are put straight into the model and never saved; the export paths are plain text,
    // with no files made for them.
    model.setRuns({newer, bare, older});

    const QList<ExportItem> items = history.exportItems();
    QStringList paths;
    for (const ExportItem &item : items)
        paths.append(item.record.path);
    // /b.3mf is 60 seconds later and comes first. /a.stl and /c.stl have the same date and follow
    // the order of their runs, and the run without exports adds nothing.
    QCOMPARE(paths, QStringList({"/b.3mf", "/a.stl", "/c.stl"}));
    QCOMPARE(items.at(0).run, newer);
    // The id joins the run's id and the path, so it doesn't depend on the item's place in the
    // list.
    QCOMPARE(items.at(2).id(), older.id.toString(QUuid::WithoutBraces) + "/c.stl");

    history.setExportedOnly(true);
    QCOMPARE(history.visibleRuns(), QList<Run>({newer, older}));
    // The filter hides only runs without exports, so the export list is the same with it on.
    QCOMPARE(history.exportItems(), items);
}

void TestStudioHistory::revealPicksTheLatestExport()
{
    Home home;
    home.skipSamples();
    auto studio = home.start();
    Run run = runWith({});
    // The mesh's place in the store is worked out for a run of a script, so the run needs a script
    // path although none is opened.
    run.scriptPath = home.path(QStringLiteral("main.scad"));
    // Without exports, the build's own mesh in the store is what gets revealed.
    QCOMPARE(studio->history().revealPath(run), studio->store().stlURL(run));
    const QDateTime date = QDateTime::currentDateTimeUtc();
    run.exports = {{date, QStringLiteral("stl"), QStringLiteral("/first.stl")},
        {date.addSecs(5), QStringLiteral("stl"), QStringLiteral("/second.stl")}};
    QCOMPARE(studio->history().revealPath(run), QStringLiteral("/second.stl"));
}

TOLVAN_TEST_MAIN(TestStudioHistory)
#include "tst_studiohistory.moc"
