// The window as the agent's host for the library, the open model, its parameters and builds:
// each call acts on the window itself, with the real OpenSCAD and real files.

#include "HostFixture.h"
#include "TestErrors.h"
#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Library/Library.h"
#include "WexaCore/Scripts/StoredValue.h"
#include "WexaCore/Support/ModelError.h"

#include <QJsonArray>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

using HostTest::World;
using StudioTest::Home;

namespace {

// A tool call through the dispatcher, as the chat and the MCP server make it, and its answer
// once it has ended; an empty object (with the failure logged) when it failed.
QJsonObject called(World &world, const QString &tool, const QJsonObject &arguments = {})
{
    // The last argument is a default caller. Going through the dispatcher tests the JSON arguments
    // and the JSON answer as well as the host's own method.
    const auto calling = HostTest::start(AgentTools::call(tool, arguments, &world.host(), {}));
    if (!HostTest::finished(calling) || !calling->value) {
        qWarning().noquote() << tool << "failed:" << HostTest::failure(calling);
        return {};
    }
    // Text that is not a JSON object also comes out as an empty object, so a caller that reads a
    // key from it gets an undefined value and its comparison fails.
    return QJsonDocument::fromJson(calling->value->toUtf8()).object();
}

// write_file of the open script through the dispatcher, ended: whether it wrote.
bool written(World &world, const QString &text)
{
    // The call may fail or may end without having written; both come back as false, the first with
    // the reason logged.
    const auto writing = HostTest::rewrite(*world.studio, world.box, text);
    if (!HostTest::finished(writing) || !writing->value) {
        qWarning().noquote() << "write_file failed:" << HostTest::failure(writing);
        return false;
    }
    // A missing "applied" reads as false, so only an answer that says outright that the text was
    // applied counts as written.
    return QJsonDocument::fromJson(writing->value->toUtf8())
        .object()
        .value(QStringLiteral("applied"))
        .toBool();
}

// Plans one build for each width, with the other parameters taken from base: {22, 24} gives two
// runs that differ in width alone.
BatchPlan widths(const QList<double> &values, const ParamValues &base)
{
    QList<ParamValue> listed;
    for (const double value : values)
        listed.append(ParamValue::number(value));
    const BatchPlan::Axis axis {QStringLiteral("width"), listed};
    return BatchPlan(QList<BatchPlan::Axis> {axis}, base);
}

} // namespace

// The host refuses in two ways. hide, unload and setParameter throw at once, and
// TestErrors::failureOf catches that; load, build, buildBatch and previewImage are tasks, and
// HostTest::failure waits for them and gives their error.
class TestWindowHostModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadRefusesWhatTheLibraryLacks_data();
    void loadRefusesWhatTheLibraryLacks();
    void loadSaysWhatIsWrongWithTheFile_data();
    void loadSaysWhatIsWrongWithTheFile();
    void loadOverUnsavedText_data();
    void loadOverUnsavedText();
    void loadOfTheOpenScriptReopensIt();
    void unload_data();
    void unload();
    void hideAndShow();
    void setParameter_data();
    void setParameter();
    void aLongListTheAgentSetsIsBuiltAndKept_data();
    void aLongListTheAgentSetsIsBuiltAndKept();
    void aValueTheValuesFileCannotKeepIsSaid();
    void buildReportsTheWindowAfterTheBuild_data();
    void buildReportsTheWindowAfterTheBuild();
    void aCancelledCallerIsToldOnceTheBuildEnds();
    void refusals_data();
    void refusals();
    void buildBatchRunsAsTheSheetWould();
    void previewImage_data();
    void previewImage();
    void openProjectLocked();
    void theBriefFollowsTheWindow();
    void theNextCallAfterAWriteHasTheNewText_data();
    void theNextCallAfterAWriteHasTheNewText();
    void aWriteOverUnsavedTextRaisesTheConflict();
    void theProblemsAfterAWriteAreThoseOfTheNewText();
};

// Two ways to be missing: a script that exists but was never added to the library, and one the
// library lists whose file has gone. Each has its own message.
void TestWindowHostModels::loadRefusesWhatTheLibraryLacks_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("outside");
    QTest::newRow("outside the library") << "elsewhere/main.scad" << true;
    QTest::newRow("gone from disk") << "Documents/Tolvan/Lid/src/main.scad" << false;
}

void TestWindowHostModels::loadRefusesWhatTheLibraryLacks()
{
    QFETCH(QString, relative);
    QFETCH(bool, outside);
    World world;
    const QString path = world.home.path(relative);
    // The outside file is a good script that really exists, so being outside the library is the
    // only thing left to refuse it for.
    if (outside) {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        Home::write(path, StudioTest::boxScript());
    }
    QVERIFY(StudioTest::opened(*world.studio, world.box));
    // Removed only once the window is up, so the library already knows the script and the load
    // fails on the file and not on the listing.
    if (!outside)
        QVERIFY(QFile::remove(path));

    const auto loading = HostTest::start(world.host().load(path));
    QCOMPARE(HostTest::failure(loading),
        (outside ? ModelError::notInLibrary(path) : ModelError::gone(path)).message());
    // A refused load leaves the open script alone, and no load stays marked as under way.
    QCOMPARE(world.studio->scriptModel().script(), world.box);
    QCOMPARE(world.studio->loadingScript(), std::nullopt);
}

// Each kind puts something else in the place of the library's second script. The size in the first
// message is that of the file, next to the limit it exceeds.
void TestWindowHostModels::loadSaysWhatIsWrongWithTheFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("five megabytes")
        << "5mb"
        << "Cannot read main.scad. It is 5 MB, larger than the 2 MB a script may be.";
    QTest::newRow("a FIFO") << "fifo"
                            << "Cannot read main.scad. It is not a regular file.";
    QTest::newRow("a folder") << "folder"
                              << "Cannot read main.scad. It is a folder.";
    QTest::newRow("not UTF-8") << "latin1"
                               << "Cannot read main.scad. It is not valid UTF-8 text.";
}

// The agent hears the window's own sentence for a script it cannot open.
void TestWindowHostModels::loadSaysWhatIsWrongWithTheFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    World world;
    QVERIFY(StudioTest::opened(*world.studio, world.box));
    // The old file has to go first, because neither a FIFO nor a folder can be made where a file
    // already stands.
    QVERIFY(QFile::remove(world.lid));
    // 5 * 1024 * 1024 semicolons of one byte each make the 5 MB of the message. The last case is
    // written as raw bytes, since 0xE9 followed by a line break is not valid UTF-8 and a QString
    // would have been encoded properly.
    if (kind == u"5mb")
        Home::write(world.lid, QString(5 * 1024 * 1024, u';'));
    else if (kind == u"fifo")
        QVERIFY(TestFiles::makeFifo(world.lid));
    else if (kind == u"folder")
        QVERIFY(QDir().mkpath(world.lid));
    else
        QVERIFY(TestFiles::write(world.lid, "// caf\xe9\n"));

    // A plain open of a FIFO for reading waits until something writes to it, and nothing does
    // here, so this also checks that load answers instead of hanging.
    const auto loading = HostTest::start(world.host().load(world.lid));
    QCOMPARE(HostTest::failure(loading), error);
    QCOMPARE(world.studio->loadingScript(), std::nullopt);
}

// The three answers of the question about unsaved text. Only cancel stops the load; save and
// discard differ in what the file of the script being left holds afterwards.
void TestWindowHostModels::loadOverUnsavedText_data()
{
    QTest::addColumn<Studio::LeaveAnswer>("answer");
    QTest::addColumn<bool>("loads");
    QTest::newRow("cancel keeps the open script") << Studio::LeaveAnswer::cancel << false;
    QTest::newRow("discard loads") << Studio::LeaveAnswer::discard << true;
    QTest::newRow("save loads") << Studio::LeaveAnswer::save << true;
}

void TestWindowHostModels::loadOverUnsavedText()
{
    QFETCH(Studio::LeaveAnswer, answer);
    QFETCH(bool, loads);
    World world;
    // The answer is laid down before the load begins, so the question is answered as soon as it is
    // put and the test does not have to wait for a dialog.
    world.home.prompts().leaveAnswer = answer;
    // The script loaded next has a problem of its own: OpenSCAD warns of a module it lacks.
    Home::write(
        world.lid, QStringLiteral("width = 40;\ncube([width, 10, 5]);\nundefined_module();\n"));
    const auto lidsProblem = [](const QList<ScadFinding> &findings) {
        return findings.size() == 1 && findings.first().line == 3
            && findings.first().severity == ScadFinding::Severity::warning;
    };
    QVERIFY(StudioTest::opened(*world.studio, world.box));
    // Typed with a bracket left open.
    const QString typed = StudioTest::boxScript(33) + QStringLiteral("cube([1, 2, 3]\n");
    const ScriptModel &model = world.studio->scriptModel();
    // Edited through the model as typing would be: the editor now differs from the file, which is
    // what makes the load ask.
    world.studio->scriptModel().editSource(typed);
    QVERIFY(model.sourceDirty());
    // The typed text's problem has to be listed before the load, or the checks at the end could
    // not tell a list that was replaced from one that was empty all along. OpenSCAD has to run for
    // it, hence the long limit.
    QTRY_VERIFY_WITH_TIMEOUT(!model.findings().isEmpty(), 15000);

    const auto loading = HostTest::start(world.host().load(world.lid));
    QCOMPARE(HostTest::failure(loading),
        loads ? QStringLiteral("(it succeeded)")
              : QStringLiteral("The user kept main.scad open with its unsaved changes."));
    // The question is put once, whatever the answer; a second one would mean that the load asked
    // again further on.
    QCOMPARE(world.home.prompts().leaves.size(), 1);
    QCOMPARE(world.studio->scriptModel().script(), loads ? world.lid : world.box);
    // Save writes the typed text as it is, open bracket included. Discard and cancel both leave
    // the file with its first text.
    QCOMPARE(QString::fromUtf8(Home::contents(world.box)),
        answer == Studio::LeaveAnswer::save ? typed : StudioTest::boxScript());
    // After cancel the editor still holds what was typed, so refusing the agent's load costs the
    // user nothing.
    if (!loads)
        QCOMPARE(world.studio->scriptModel().source(), typed);
    // The problems listed, and handed to the agent to fix, are those of the text shown.
    if (loads)
        QTRY_VERIFY2_WITH_TIMEOUT(
            lidsProblem(model.findings()), qPrintable(QDebug::toString(model.findings())), 15000);
    else
        QVERIFY(!model.findings().isEmpty() && !lidsProblem(model.findings()));
}

// Loading the script that is already open is not skipped as needless: the agent may ask for it
// precisely because the file has changed.
void TestWindowHostModels::loadOfTheOpenScriptReopensIt()
{
    World world;
    QVERIFY(StudioTest::opened(*world.studio, world.box));
    // Changed on disk behind the window: the reopened script reads the file again.
    Home::write(world.box, StudioTest::boxScript(44));
    // The spy is made after the first opening has settled, so the one signal it expects belongs to
    // the reload.
    QSignalSpy settled(world.studio.get(), &Studio::loadSettled);
    const auto loading = HostTest::start(world.host().load(world.box));
    QCOMPARE(HostTest::failure(loading), QStringLiteral("(it succeeded)"));
    QCOMPARE(settled.size(), 1);
    QCOMPARE(world.host().openPath(), world.box);
    // The width of 44 exists only in the file written behind the window, so finding it in the
    // editor shows that the text came from disk.
    QCOMPARE(world.studio->scriptModel().source(), StudioTest::boxScript(44));
}

// Unloading with nothing open is no error. Text the editor holds and the file does not have blocks
// it, whether the user typed it or the agent staged it.
void TestWindowHostModels::unload_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("closes");
    QTest::newRow("nothing open") << "none" << true;
    QTest::newRow("saved text") << "saved" << true;
    QTest::newRow("the user's unsaved text") << "typed" << false;
    QTest::newRow("the agent's staged text") << "staged" << false;
}

void TestWindowHostModels::unload()
{
    QFETCH(QString, editor);
    QFETCH(bool, closes);
    World world;
    // The script is built as well as opened, so its status differs from idle and the last check
    // can tell a closed window from one left as it was.
    if (editor != QLatin1String("none"))
        QVERIFY(StudioTest::openedAndBuilt(*world.studio, world.box));
    ScriptModel &script = world.studio->scriptModel();
    if (editor == QLatin1String("typed"))
        script.editSource(StudioTest::boxScript(31));
    // stage puts text into the editor without saving it. The refusal then speaks of unsaved
    // changes in the same words as for typed text.
    if (editor == QLatin1String("staged"))
        QVERIFY(world.host().stage(StudioTest::boxScript(32), world.box));
    // Read after the edit, which may itself change the status, so the comparison at the end shows
    // only what unload did.
    const StudioStatus status = world.studio->builds().status();

    const QString failure = TestErrors::failureOf([&] { world.host().unload(); });
    QCOMPARE(failure,
        closes ? QStringLiteral("(nothing was thrown)")
               : QStringLiteral("main.scad has the user's unsaved changes in the editor. Ask them "
                                "to press Ctrl+S in the editor, then try again."));
    // A refused unload keeps the script open; one that goes through leaves no path and an idle
    // status.
    QCOMPARE(world.host().openPath(), closes ? std::nullopt : std::optional(world.box));
    QCOMPARE(world.studio->builds().status(), closes ? StudioStatus::idle() : status);
}

// Each call is made twice to show that repeating it does nothing: the set stays the same and no
// further signal is sent, so the counts are 1 after hiding and 2 after showing.
void TestWindowHostModels::hideAndShow()
{
    World world;
    LibraryModel &library = world.studio->library();
    QSignalSpy changed(&library, &LibraryModel::hiddenChanged);
    world.host().hide(world.lid);
    world.host().hide(world.lid);
    // Hidden scripts are kept by their identity and not by the path given, both in memory and in
    // the saved setting.
    QCOMPARE(library.hidden(), QSet<QString> {Library::identity(world.lid)});
    QCOMPARE(changed.size(), 1);
    QCOMPARE(world.home.defaults().stringListValue(QStringLiteral("hidden")),
        QStringList {Library::identity(world.lid)});

    world.host().show(world.lid);
    world.host().show(world.lid);
    QCOMPARE(library.hidden(), QSet<QString>());
    QCOMPARE(changed.size(), 2);

    // A script that exists but is not in the library cannot be hidden. The refusal must also leave
    // the set as it was, or a stray entry would be saved.
    const QString stranger = world.home.path(QStringLiteral("stranger.scad"));
    Home::write(stranger, StudioTest::boxScript());
    QCOMPARE(TestErrors::failureOf([&] { world.host().hide(stranger); }),
        ModelError::notInLibrary(stranger).message());
    QCOMPARE(library.hidden(), QSet<QString>());
}

// An empty failure means that the call is accepted. The last column says whether anything changes,
// which is false also for an accepted value that was already set.
void TestWindowHostModels::setParameter_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("name");
    QTest::addColumn<ParamValue>("value");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("changes");
    // With nothing open the list of names is empty, which is why the sentence ends in "It has: ."
    // with nothing between the colon and the full stop.
    QTest::newRow("nothing open: no names")
        << false << "width" << ParamValue::number(30)
        << "width is not a parameter of this model. It has: ." << false;
    QTest::newRow("unknown name: the names in schema order")
        << true << "depth" << ParamValue::number(30)
        << "depth is not a parameter of this model. It has: width, lid." << false;
    QTest::newRow("a value of the wrong kind")
        << true << "lid" << ParamValue::number(3) << "lid: wrong kind of value." << false;
    QTest::newRow("a number that is not finite")
        << true << "width" << ParamValue::number(std::numeric_limits<double>::infinity())
        << "width: expected a finite number." << false;
    // 20 is the width the box script starts with. Setting it again must not mark the build as out
    // of date.
    QTest::newRow("the value already set")
        << true << "width" << ParamValue::number(20) << "" << false;
    QTest::newRow("a new value") << true << "width" << ParamValue::number(30) << "" << true;
}

void TestWindowHostModels::setParameter()
{
    QFETCH(bool, open);
    QFETCH(QString, name);
    QFETCH(ParamValue, value);
    QFETCH(QString, failure);
    QFETCH(bool, changes);
    World world;
    if (open)
        QVERIFY(StudioTest::openedAndBuilt(*world.studio, world.box));
    // Values and status are both read before the call, so each row can be checked against what the
    // window held and not against fixed numbers.
    const ParamValues before = world.host().currentValues();
    const StudioStatus status = world.studio->builds().status();

    const QString thrown = TestErrors::failureOf([&] { world.host().setParameter(name, value); });
    QCOMPARE(thrown, failure.isEmpty() ? QStringLiteral("(nothing was thrown)") : failure);
    // A refused value leaves the expected set equal to the old one. An accepted new one differs in
    // that single name.
    ParamValues expected = before;
    if (changes)
        expected.insert(name, value);
    QCOMPARE(world.host().currentValues(), expected);
    // Only a real change makes the finished build stale; a refusal and a repeated value keep the
    // status they found.
    QCOMPARE(world.studio->builds().status(), changes ? StudioStatus::stale() : status);
    // No build starts, and the values file follows after its pause.
    QVERIFY(!world.studio->builds().livePreviewPending());
    // The host's setParameter changes the value and stops there. Building is left to the caller,
    // as the set_parameter tool does in the tests further down.
    QVERIFY(!world.studio->tasks().build.isRunning());
    // The file is written a little after the call, so the value is polled for and not read once.
    if (changes)
        QTRY_COMPARE(ScriptSettings::read(world.box).settings.values.value(name), value);
    // Asked again after the wait for the values file, when a build that was merely delayed would
    // have had time to begin.
    QVERIFY(!world.studio->builds().status().is(StudioStatus::Case::building));
}

namespace {

// The tool's answer as an object; empty when the call failed or never ended.
QJsonObject answerOf(const std::shared_ptr<HostTest::Pending<QString>> &call)
{
    // An empty object makes the caller's comparison of "status" fail, so a failed call is not
    // mistaken for an answer.
    if (!HostTest::finished(call) || !call->value)
        return {};
    return QJsonDocument::fromJson(call->value->toUtf8()).object();
}

// The tool goes further than the host's setParameter: it takes the value as JSON, sets it and
// answers with the build that follows, so its answer carries a status and a size.
std::shared_ptr<HostTest::Pending<QString>> setParameterCall(
    HostTest::World &world, const QString &name, const QJsonValue &value)
{
    return HostTest::start(AgentTools::call(QStringLiteral("set_parameter"),
        QJsonObject {{QStringLiteral("name"), name}, {QStringLiteral("value"), value}},
        &world.host(), {}));
}

} // namespace

// Both lists are far too long for the small values file the test asks for, and each length gives a
// depth of its own: 70 and 300.
void TestWindowHostModels::aLongListTheAgentSetsIsBuiltAndKept_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("a list of 70,000 numbers") << 70000;
    QTest::newRow("a list of 300,000 numbers") << 300000;
}

// A changed list too long for the values file used to build with the new value, not be written,
// and be back at its default after a restart, said only in the script pane. It is kept beside
// the file now, and the answer says nothing is amiss.
void TestWindowHostModels::aLongListTheAgentSetsIsBuiltAndKept()
{
    QFETCH(int, count);
    World world;
    // The part's depth is the number of points divided by 1000, so the mesh itself shows which
    // list was built: 70,000 points give 70, the three of the default 0.003.
    Home::write(world.box,
        QStringLiteral("// The points\npts = [1, 2, 3];\nwidth = 20; // [10:100]\n"
                       "cube([width, len(pts) / 1000, 5]);\n"));
    QVERIFY(StudioTest::openedAndBuilt(*world.studio, world.box));
    QJsonArray numbers;
    QList<double> expected;
    // Steps of one half are exact in binary, so the list can be compared for equality after being
    // written out and read back.
    for (int i = 0; i < count; ++i) {
        numbers.append(i * 0.5);
        expected.append(i * 0.5);
    }
    const QJsonObject answer = answerOf(setParameterCall(world, QStringLiteral("pts"), numbers));
    QCOMPARE(answer.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
    // The second number of the size is the depth, so this shows that OpenSCAD was given the whole
    // list.
    QCOMPARE(answer.value(QStringLiteral("size")).toArray().at(1).toDouble(), count / 1000.0);
    // not_kept appears in the answer only when a value could not be stored, so its absence is the
    // agent's sign that all went well.
    QVERIFY2(!answer.contains(QStringLiteral("not_kept")),
        qPrintable(answer.value(QStringLiteral("not_kept")).toString()));
    QCOMPARE(world.studio->scriptModel().valuesNotKept(), std::nullopt);
    QCOMPARE(world.studio->scriptModel().sourceError(), std::nullopt);
    // The values file stays small; the list is kept beside it.
    QVERIFY(QFileInfo(ScriptSettings::url(world.box)).size() < 4096);
    // Values remembered by this process are dropped first, so the read below has to find the list
    // on disk.
    StoredValue::forgetKnownValues();
    QCOMPARE(ScriptSettings::read(world.box).settings.values.value(QStringLiteral("pts")),
        ParamValue::vector(expected));

    // After a restart the window opens on the list set and on its kept build.
    world.studio.reset();
    // Forgotten once more, because the read above may have brought the list back into memory. The
    // old window is already gone by now, so the new one starts alone on the same home folder.
    StoredValue::forgetKnownValues();
    world.studio = world.home.start();
    QVERIFY(StudioTest::openedAndBuilt(*world.studio, world.box));
    QCOMPARE(world.studio->parameters().values().value(QStringLiteral("pts")),
        ParamValue::vector(expected));
    // Done and not stale: the list read back from disk has to equal the one the kept build was
    // made with, or the window would call that build out of date.
    QCOMPARE(world.studio->builds().status(), StudioStatus::done());
    QCOMPARE(world.studio->builds().mesh()->size(), (StlMesh::Point {20, count / 1000.0, 5}));
    // The run also lists pts among the values stored apart from it, so the history refers to the
    // long list and does not depend on the values file alone.
    QVERIFY(world.studio->builds().currentRun()->storedValues.contains(QStringLiteral("pts")));
}

// A value the values file cannot keep builds all the same; the answer and the stage say what
// was not kept, and the notice goes once a write succeeds.
void TestWindowHostModels::aValueTheValuesFileCannotKeepIsSaid()
{
    World world;
    QVERIFY(StudioTest::openedAndBuilt(*world.studio, world.box));
    // A link planted in the values file's place: no write goes through it.
    const QString valuesFile = ScriptSettings::url(world.box);
    const QString elsewhere = world.home.path(QStringLiteral("elsewhere.json"));
    Home::write(elsewhere, QStringLiteral("{}"));
    // The result is not checked, since the values file need not exist yet; what counts is that the
    // place is free for the link.
    QFile::remove(valuesFile);
    QVERIFY(QFile::link(elsewhere, valuesFile));

    // The build takes its values from the window and not from the file, so it is done at width 30
    // although nothing could be written.
    const QJsonObject answer = answerOf(setParameterCall(world, QStringLiteral("width"), 30));
    QCOMPARE(answer.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
    QCOMPARE(world.studio->builds().mesh()->size(), (StlMesh::Point {30, 10, 5}));
    const std::optional<QString> notKept = world.studio->scriptModel().valuesNotKept();
    // Checked before it is dereferenced below. Only the start of the sentence is compared, because
    // the reason after the colon comes from the failed write.
    QVERIFY(notKept);
    QVERIFY2(
        notKept->startsWith(QStringLiteral("Could not write main.values.json beside the script: ")),
        qPrintable(*notKept));
    // One sentence in three places: the model's notice, the tool's answer and the error shown with
    // the script. The user and the agent read the same words.
    QCOMPARE(answer.value(QStringLiteral("not_kept")).toString(), *notKept);
    QCOMPARE(world.studio->scriptModel().sourceError(), notKept);

    // The file behind the link still holds what the test put there, so the write was refused and
    // did not go through to it.
    QCOMPARE(Home::contents(elsewhere), QByteArray("{}"));
    // Removing the link leaves its target alone and frees the place for a real values file. The
    // next value is different, so there is something to write.
    QVERIFY(QFile::remove(valuesFile));
    const QJsonObject kept = answerOf(setParameterCall(world, QStringLiteral("width"), 35));
    QVERIFY(!kept.contains(QStringLiteral("not_kept")));
    QCOMPARE(world.studio->scriptModel().valuesNotKept(), std::nullopt);
    QCOMPARE(ScriptSettings::read(world.box).settings.values.value(QStringLiteral("width")),
        ParamValue::number(35));
}

// The kept column asks for two more builds first, so that the values go away from a finished build
// and come back to it.
void TestWindowHostModels::buildReportsTheWindowAfterTheBuild_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<bool>("kept");
    QTest::newRow("a box") << StudioTest::boxScript(25) << true << false;
    QTest::newRow("a script OpenSCAD refuses") << "width = 20;\ncube([width, 10, 5]\n"
                                               << false << false;
    QTest::newRow("values a kept build stands for, as set_parameter asks")
        << StudioTest::boxScript(25) << true << true;
}

void TestWindowHostModels::buildReportsTheWindowAfterTheBuild()
{
    QFETCH(QString, text);
    QFETCH(bool, succeeds);
    QFETCH(bool, kept);
    World world;
    Home::write(world.box, text);
    // This holds for the refused script too, so it means that the first build has ended, not that
    // it succeeded.
    QVERIFY(StudioTest::openedAndBuilt(*world.studio, world.box));
    std::optional<Run> keptRun;
    if (kept) {
        // A build of the values, then one of others; the values set back are the kept build's.
        const auto first = HostTest::start(world.host().build({}));
        QVERIFY(HostTest::finished(first));
        // Remembered so that its id can be compared with the run on show at the end.
        keptRun = world.studio->builds().currentRun();
        world.host().setParameter(QStringLiteral("width"), ParamValue::number(30));
        // A build at width 30 takes the first one's place on the stage. The size check after it
        // makes sure that the window has really moved on before 25 is set again.
        QVERIFY(HostTest::finished(HostTest::start(world.host().build({}))));
        QCOMPARE(world.studio->builds().mesh()->size(), (StlMesh::Point {30, 10, 5}));
        world.host().setParameter(QStringLiteral("width"), ParamValue::number(25));
    }

    // In the kept row these values already have a finished build, so the window shows that run
    // again and the report is read from it.
    const auto building = HostTest::start(world.host().build({}));
    QVERIFY(HostTest::finished(building));
    QCOMPARE(building->error, std::nullopt);
    const BuildReport &report = *building->value;
    const BuildsModel &builds = world.studio->builds();
    QCOMPARE(report.log, builds.log());
    // The report and the host's own status have to agree, so an agent that asks for the status
    // after a build reads the same words.
    QCOMPARE(world.host().statusReport(), (AgentHost::StatusReport {report.status, report.log}));
    if (succeeds) {
        QCOMPARE(report.status, QStringLiteral("done"));
        QCOMPARE(report.size, (QList<double> {25, 10, 5}));
        QCOMPARE(report.triangles, 12);
        // The time is that of the run and not of the call: it is above 0 and equal to the run's
        // even when a kept build is shown again.
        QVERIFY(report.duration > 0);
        QCOMPARE(report.duration, builds.currentRun()->duration);
        QVERIFY(!builds.currentRun()->preview);
        // The same id shows that the kept run itself came back, not a new build that happens to
        // have the same size.
        if (keptRun)
            QCOMPARE(builds.currentRun()->id, keptRun->id);
    } else {
        // The status line is the word "failed" followed by the window's own message, so the agent
        // reads the reason without having to look in the log.
        QCOMPARE(report.status, QStringLiteral("failed: ") + builds.status().message);
        QVERIFY2(builds.status().is(StudioStatus::Case::failed), qPrintable(report.status));
        QVERIFY(!report.log.isEmpty());
        // No size and no triangles are reported after a failure, so numbers from an earlier mesh
        // cannot be taken for the new script's.
        QCOMPARE(report.size, QList<double>());
        QCOMPARE(report.triangles, 0);
    }
}

// Cancelling ends the caller's interest in the build and not the build itself, which belongs to
// the window and may be wanted by the user.
void TestWindowHostModels::aCancelledCallerIsToldOnceTheBuildEnds()
{
    World world;
    QVERIFY(StudioTest::openedAndBuilt(*world.studio, world.box));
    // A width without a build yet, so that OpenSCAD has to run and there is a build under way to
    // cancel.
    world.host().setParameter(QStringLiteral("width"), ParamValue::number(35));
    const ToolCaller caller;
    const auto building = HostTest::start(world.host().build(caller));
    // Checked without waiting: the status says building by the time the call has been started, so
    // the cancel below falls within the build.
    QVERIFY(world.studio->builds().status().is(StudioStatus::Case::building));
    caller.cancel->cancel();
    QVERIFY(HostTest::finished(building));
    const BuildReport &report = *building->value;
    // A cancelled caller gets a report and not an error, with no size, no triangles and no
    // duration. Only the log is the window's.
    QCOMPARE(report.status, QStringLiteral("cancelled"));
    QCOMPARE(report.size, QList<double>());
    QCOMPARE(report.triangles, 0);
    QCOMPARE(report.duration, 0.0);
    QCOMPARE(report.log, world.studio->builds().log());
    // The window's build ran to its end all the same.
    QCOMPARE(world.studio->builds().status(), StudioStatus::done());
    // The mesh has the new width, so the build went on to its result and replaced the one shown
    // before.
    QCOMPARE(world.studio->builds().mesh()->size(), (StlMesh::Point {35, 10, 5}));
    QCOMPARE(world.studio->builds().currentRun()->values.value(QStringLiteral("width")),
        ParamValue::number(35));
}

// The program column also decides whether a script is opened: the rows with the real OpenSCAD
// leave the window empty, the one with a path to nowhere opens the box.
void TestWindowHostModels::refusals_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("failure");
    const QString noModel = QStringLiteral("No model is open. Call load_model first.");
    QTest::newRow("build") << "build" << StudioTest::openscad << noModel;
    QTest::newRow("batch") << "batch" << StudioTest::openscad << noModel;
    QTest::newRow("preview") << "preview" << StudioTest::openscad
                             << "Nothing is built yet. Call build first.";
    QTest::newRow("build without OpenSCAD")
        << "build"
        << "/nowhere/openscad"
        << "OpenSCAD not found. Install it, or set its path in Settings, OpenSCAD.";
}

// The calls are asked in a state where none of them can work; each has to say what to do next and
// leave no run behind.
void TestWindowHostModels::refusals()
{
    QFETCH(QString, call);
    QFETCH(QString, program);
    QFETCH(QString, failure);
    World world(program);
    // A script has to be open for the missing program to matter, or the row would get the answer
    // about having no model.
    const bool open = program != StudioTest::openscad;
    if (open)
        QVERIFY(StudioTest::opened(*world.studio, world.box));
    QString thrown;
    // The three calls give different kinds of value, but HostTest::failure reduces each to its
    // text, so one comparison serves them all.
    if (call == QLatin1String("build"))
        thrown = HostTest::failure(HostTest::start(world.host().build({})));
    else if (call == QLatin1String("batch"))
        thrown = HostTest::failure(HostTest::start(
            world.host().buildBatch(widths({20, 30}, {{"width", ParamValue::number(20)}}))));
    else
        thrown = HostTest::failure(HostTest::start(world.host().previewImage("iso")));
    QCOMPARE(thrown, failure);
    // The store is asked as well, since a refused build must not leave an empty or failed entry in
    // the history.
    QCOMPARE(world.studio->store().list(world.box), QList<Run>());
}

void TestWindowHostModels::buildBatchRunsAsTheSheetWould()
{
    World world;
    QVERIFY(StudioTest::openedAndBuilt(*world.studio, world.box));
    // Started straight on the window's model, as a build that did not come from the agent would
    // be, so the batch meets a window that is busy.
    world.studio->builds().build(false);
    QVERIFY(world.studio->builds().status().is(StudioStatus::Case::building));
    // The same plan is used for both tries, so the only difference between the refusal and the
    // success is whether the window is busy.
    const BatchPlan plan = widths({22, 24}, world.host().currentValues());
    QCOMPARE(HostTest::failure(HostTest::start(world.host().buildBatch(plan))),
        QStringLiteral("A build or batch is already running. Wait for it, then ask again."));
    // Without this wait the second try would meet the same running build and be refused again.
    QVERIFY(StudioTest::settledBuild(*world.studio));

    const auto running = HostTest::start(world.host().buildBatch(plan));
    QVERIFY(HostTest::finished(running));
    QCOMPARE(running->error, std::nullopt);
    // There are two places for a failure: error when the call itself was refused, and failure
    // within the result when the batch began but went wrong.
    QCOMPARE(running->value->failure, std::nullopt);
    QCOMPARE(running->value->runs.size(), 2);
    // The runs come back in the order of the widths in the plan, so the second one is that of 24.
    QCOMPARE(
        running->value->runs.at(1).values.value(QStringLiteral("width")), ParamValue::number(24));
    // Kept in the history and stacked, as the sheet's batches are.
    int stacked = 0;
    // The history also holds builds made before the batch. Those must have no stack, while the two
    // of the batch must have one.
    for (const Run &run : world.studio->store().list(world.box)) {
        const bool ofTheBatch
            = run.id == running->value->runs.at(0).id || run.id == running->value->runs.at(1).id;
        QCOMPARE(run.stack.has_value(), ofTheBatch);
        stacked += ofTheBatch ? 1 : 0;
    }
    // Without the count the loop would also pass on a history that lacks the batch's runs
    // altogether.
    QCOMPARE(stacked, 2);
}

void TestWindowHostModels::previewImage_data()
{
    QTest::addColumn<bool>("printer");
    QTest::newRow("on the current printer's bed") << true;
    QTest::newRow("no printer: no bed") << false;
}

// The picture is drawn apart from the stage: the agent may ask for any view without changing what
// the user is looking at.
void TestWindowHostModels::previewImage()
{
    QFETCH(bool, printer);
    World world;
    // Taken away before the script is opened, so the window knows of no printer from the first
    // build on.
    if (!printer)
        world.studio->services().setPrinters(PrinterList({}, std::nullopt));
    QVERIFY(StudioTest::openedAndBuilt(*world.studio, world.box));
    // The revision is noted before drawing, and finding it unchanged at the end shows that the
    // preview did not set the window's mesh anew.
    const qint64 meshRevision = world.studio->builds().meshRevision();
    const auto drawing = HostTest::start(world.host().previewImage(QStringLiteral("top")));
    QVERIFY(HostTest::finished(drawing));
    QCOMPARE(drawing->error, std::nullopt);
    // An image that could not be decoded would be null with a size of 0 by 0, so the size check
    // also shows that the data is a real PNG.
    const QImage image = QImage::fromData(*drawing->value, "PNG");
    QCOMPARE(image.size(), QSize(1024, 1024));
    // The part is drawn: not every pixel is the background's.
    const QRgb corner = image.pixel(0, 0);
    // Every eighth pixel each way is at most 128 by 128 samples, plenty for a part that fills a
    // good share of the picture, and the search stops at the first that differs from the corner.
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; y += 8)
        for (int x = 0; x < image.width() && !drawn; x += 8)
            drawn = image.pixel(x, y) != corner;
    QVERIFY(drawn);
    QCOMPARE(world.studio->builds().meshRevision(), meshRevision);
}

// Locked means that a script is open and may not be written. With nothing open the answer is no,
// so both ends of the test expect false.
void TestWindowHostModels::openProjectLocked()
{
    World world;
    QVERIFY(!world.host().openProjectLocked());
    QVERIFY(StudioTest::opened(*world.studio, world.box));
    QVERIFY(world.host().openProjectLocked());
    world.studio->scriptModel().setEditingAllowed(true);
    QVERIFY(!world.host().openProjectLocked());
    // Closing also turns the editing switch off, so the last answer is false because nothing is
    // open and not because writing is still allowed.
    world.studio->closeScript();
    QVERIFY(!world.studio->scriptModel().editingAllowed());
    QVERIFY(!world.host().openProjectLocked());
}

void TestWindowHostModels::theBriefFollowsTheWindow()
{
    World world;
    // An empty text and not an error: before a model is opened there is nothing to tell the agent.
    QCOMPARE(world.host().projectBrief(), QString());
    QVERIFY(StudioTest::openedAndBuilt(*world.studio, world.box));
    world.host().setParameter(QStringLiteral("width"), ParamValue::number(30));
    const QString brief = world.host().projectBrief();
    // The brief shows the value in force, 30, and not the 20 written in the script, so it has to
    // be made from the window and not from the file.
    QVERIFY2(brief.contains(QStringLiteral("- `width` = 30")), qPrintable(brief));
    QVERIFY2(
        brief.contains(world.home.path(QStringLiteral("Documents/Tolvan/Box"))), qPrintable(brief));
    QVERIFY2(brief.contains(
                 QStringLiteral("Printer: ") + world.studio->services().printers().printer()->name),
        qPrintable(brief));
    // The brief tells the agent that the script is locked. It is made afresh on each call, so the
    // sentence goes as soon as the switch is turned on.
    QVERIFY2(brief.contains(QStringLiteral("is read only")), qPrintable(brief));
    world.studio->scriptModel().setEditingAllowed(true);
    QVERIFY(!world.host().projectBrief().contains(QStringLiteral("is read only")));
}

// The agent's write_file of the open script reaches the window before the tool answers, not at
// the next poll of the disk: the very next call (a build, a parameter only the new text has) is
// for the new text, and the editor holds it. Five writes in a row, each followed at once; the
// values the inspector holds stay, so each text changes the part's depth.
void TestWindowHostModels::theNextCallAfterAWriteHasTheNewText_data()
{
    QTest::addColumn<QString>("next");
    QTest::newRow("build") << "build";
    QTest::newRow("set_parameter of a parameter the new text adds") << "set_parameter";
}

// Every step is checked straight after the tool's answer, with no waiting in between, because the
// agent's next call would come just as quickly.
void TestWindowHostModels::theNextCallAfterAWriteHasTheNewText()
{
    QFETCH(QString, next);
    World world;
    QVERIFY(StudioTest::openedAndBuilt(*world.studio, world.box));
    ScriptModel &model = world.studio->scriptModel();
    // With editing allowed the writes go through without a question to the user, which nobody here
    // would answer.
    model.setEditingAllowed(true);
    // The first build is kept under the text's source key, which a stale key would match.
    QVERIFY(
        StudioTest::keyed(*world.studio, world.box, StudioTest::boxScript(), StudioTest::openscad));
    QCOMPARE(called(world, QStringLiteral("build")).value(QStringLiteral("size")).toArray(),
        (QJsonArray {20, 10, 5}));
    // The depths differ from each other and from the first 10, so a build of any earlier text
    // would show at once in the size.
    for (const int depth : {40, 55, 30, 65, 45}) {
        const QString name = QStringLiteral("depth%1").arg(depth);
        // Only the number in the cube's size changes. The width line stays the same, and with it
        // the 20 that every expected size begins with.
        QString text = StudioTest::boxScript().replace(
            QStringLiteral("[width, 10, 5]"), QStringLiteral("[width, %1, 5]").arg(depth));
        // Puts a line such as "depth40 = 4; // [1:9]" on top. Each text starts again from the
        // plain box, so the name exists in this one alone and setting it fails if the window still
        // holds the text before.
        if (next == QLatin1String("set_parameter"))
            text.prepend(name + QStringLiteral(" = 4; // [1:9]\n"));
        QVERIFY(written(world, text));
        // Nothing more than the tool's answer has been waited for.
        QCOMPARE(model.source(), text);
        // The editor took the text over as saved and without a conflict, because there was nothing
        // unsaved in it to protect.
        QVERIFY(!model.sourceDirty());
        QVERIFY(!model.sourceConflict());
        if (next == QLatin1String("build")) {
            const QJsonObject report = called(world, QStringLiteral("build"));
            QCOMPARE(report.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
            QCOMPARE(report.value(QStringLiteral("size")).toArray(), (QJsonArray {20, depth, 5}));
        } else {
            // 7 lies within the range of 1 to 9 and is not the default of 4, so finding it
            // afterwards means that the call set it.
            const QJsonObject set = called(world, QStringLiteral("set_parameter"),
                {{QStringLiteral("name"), name}, {QStringLiteral("value"), 7}});
            QVERIFY2(!set.isEmpty(), qPrintable(name));
            QCOMPARE(world.studio->parameters().values().value(name), ParamValue::number(7));
        }
    }
}

// Over the user's unsaved text the write is what a change made outside is: the editor keeps the
// user's text and the conflict is raised before the tool answers.
void TestWindowHostModels::aWriteOverUnsavedTextRaisesTheConflict()
{
    World world;
    QVERIFY(StudioTest::opened(*world.studio, world.box));
    ScriptModel &model = world.studio->scriptModel();
    model.setEditingAllowed(true);
    // The user's text and the agent's differ from the file and from each other, so each of the
    // comparisons below can be right for one of them only.
    const QString mine = StudioTest::boxScript() + QStringLiteral("sphere(4);\n");
    model.editSource(mine);
    const QString theirs = StudioTest::boxScript(35);
    // The tool still says that it wrote: the file takes the agent's text, and only the editor
    // holds back.
    QVERIFY(written(world, theirs));
    QVERIFY(model.sourceConflict());
    // The conflict keeps both texts whole, so either can be chosen and nothing is lost before the
    // user has decided.
    QCOMPARE(model.sourceConflict()->mine, mine);
    QCOMPARE(model.sourceConflict()->theirs, theirs);
    QCOMPARE(model.source(), mine);
    QCOMPARE(Home::contents(world.box), theirs.toUtf8());
    // Taking the other text replaces the editor's and reads the parameters from it again, which is
    // why the first one's default is now 35.
    model.resolveSourceConflict(SourceAnswer::takeTheirs);
    QCOMPARE(model.source(), theirs);
    QCOMPARE(world.studio->parameters().schema().parameters.first().defaultValue,
        ParamValue::number(35));
}

// The problems shown after a write are the new text's: an error the write brings shows, and
// one the next write removes is gone at once and stays gone once the checks have run.
void TestWindowHostModels::theProblemsAfterAWriteAreThoseOfTheNewText()
{
    World world;
    QVERIFY(StudioTest::openedAndBuilt(*world.studio, world.box));
    ScriptModel &model = world.studio->scriptModel();
    model.setEditingAllowed(true);
    // The check that followed the opening has to be over first, or its late result could mix with
    // those of the writes below.
    QVERIFY(StudioTest::ended(world.studio->tasks().check));
    QCOMPARE(model.findings(), QList<ScadFinding>());

    const QString broken = StudioTest::boxScript() + QStringLiteral("cube([1, 2, 3]\n");
    QVERIFY(written(world, broken));
    // The error appears only after OpenSCAD has looked at the text, so it is waited for. The next
    // write then has something to remove.
    QTRY_VERIFY_WITH_TIMEOUT(!model.findings().isEmpty(), 15000);

    QVERIFY(written(world, StudioTest::boxScript(30)));
    // Read at once after the write: the old problem must not linger until the next check is
    // through, since the agent could be handed it to fix.
    QCOMPARE(model.findings(), QList<ScadFinding>());
    // The generation noted here tells endedSince which check to wait for, so the last comparison
    // is not made before the checks of the new text are done.
    const quint64 rewritten = world.studio->tasks().check.generation();
    QVERIFY(StudioTest::endedSince(world.studio->tasks().check, rewritten));
    QCOMPARE(model.findings(), QList<ScadFinding>());
}

TOLVAN_TEST_MAIN(TestWindowHostModels)
#include "tst_windowhostmodels.moc"
