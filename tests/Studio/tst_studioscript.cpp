// The open script in the window model: values and their file, presets, the checks, saving, and
// following changes made on disk, with the real OpenSCAD for the parse check.

#include "StudioFixture.h"
#include "TolvanTest.h"

#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Library/SourceKey.h"
#include "WexaCore/Scripts/IncludeCheck.h"
#include "WexaCore/Scripts/ScadCheck.h"
#include "WexaCore/Scripts/ScriptSettings.h"
#include "WexaCore/Support/ModelError.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

using StudioTest::Home;

namespace {

QJsonObject valuesFile(const QString &script)
{
    return QJsonDocument::fromJson(Home::contents(ScriptSettings::url(script))).object();
}

double storedWidth(const QString &script)
{
    return valuesFile(script)
        .value(QStringLiteral("values"))
        .toObject()
        .value(QStringLiteral("width"))
        .toDouble();
}

// One change the editor sends: `removed` characters at `position` give way to `inserted`.
struct Keystroke
{
    int position = 0;
    int removed = 0;
    QString inserted;
};

// A home of its own with two projects, Box (the box script) and Lid (the box 30 wide), and the
// window model started over it: a test adds to the home what it needs before start().
struct Desk
{
    Desk()
    {
        home.skipSamples();
        box = home.project(QStringLiteral("Box"), StudioTest::boxScript());
        lid = home.project(QStringLiteral("Lid"), StudioTest::boxScript(30));
    }

    // Starts the window model over the home, with `program` as its OpenSCAD.
    std::unique_ptr<Studio> &start(const QString &program = StudioTest::openscad)
    {
        studio = home.start(program);
        return studio;
    }
    // The builds kept in the home, where the window model keeps them.
    RunStore store() { return RunStore(home.path(QStringLiteral(".local/share/Tolvan/runs"))); }

    Home home;
    QString box;
    QString lid;
    std::unique_ptr<Studio> studio;
};

// How a script is left while a value waits for its pause.
enum class Leaving { openAnother, close, destroy, destroyWhileBuilding };

// How a clean text takes the place of a broken one other than by the editor's keys.
enum class Retext { takeTheirs, diskChange, agent };

// Keeps a build of the script with the given width: a small cube as its mesh.
Run keep(
    const RunStore &store, const QString &script, int width, QDateTime date, bool imported = false)
{
    Run run;
    run.id = QUuid::createUuid();
    run.imported = imported;
    run.scriptPath = script;
    run.date = date;
    run.values = {{QStringLiteral("width"), ParamValue::number(width)},
        {QStringLiteral("lid"), ParamValue::boolean(true)}};
    const StlMesh mesh(std::vector<float> {0, 0, 0, float(width), 0, 0, 0, 10, 0});
    store.save(run, mesh.binarySTL(), std::nullopt, std::nullopt);
    return run;
}

} // namespace

Q_DECLARE_METATYPE(Leaving)
Q_DECLARE_METATYPE(Keystroke)
Q_DECLARE_METATYPE(Retext)

class TestStudioScript : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valueChangeWritesTheValuesFileOnceAfterThePause();
    void pendingValuesAreWrittenWhenTheScriptIsLeft_data();
    void pendingValuesAreWrittenWhenTheScriptIsLeft();
    void editingSwitchIsStoredAtOnce();
    void supersededLoadIsDropped();
    void sourceKeyTakesTheVersionOnlyOnceKnown();
    void presetSavesAndApplies();
    void valuesFileDecidesTheShownBuild();
    void outsideEditOfACleanScriptReloadsIt();
    void outsideEditWithUnsavedTextRaisesTheConflict();
    void agentTextIsStagedAndChangesAreDiscarded();
    void syntaxErrorShowsAfterTheParseCheck();
    void aBurstOfEditsIsCheckedWithItsLastText_data();
    void aBurstOfEditsIsCheckedWithItsLastText();
    void editsAtSeveralPlacesReachTheTextAndTheFile_data();
    void editsAtSeveralPlacesReachTheTextAndTheFile();
    void lateCheckOfChangedTextIsDropped();
    void textFromElsewhereIsCheckedItself_data();
    void textFromElsewhereIsCheckedItself();
    void saveRefusesToReplaceAFileItCannotReadBack();
    void valuesFileIsNotWrittenThroughALink();
    void unsavedTextIsNotLeftWithoutAnAnswer();
    void stageToolsAndPlacement();
    void placementStepsStayWithTheirScript();
};

void TestStudioScript::valueChangeWritesTheValuesFileOnceAfterThePause()
{
    Desk desk;
    auto &studio = desk.start();
    QVERIFY(StudioTest::openedAndBuilt(*studio, desk.box));
    QCOMPARE(studio->parameters().values().value(QStringLiteral("width")), ParamValue::number(20));
    QVERIFY(!QFile::exists(ScriptSettings::url(desk.box)));

    QSignalSpy written(&studio->parameters(), &ScriptParameters::settingsWritten);
    studio->parameters().set(QStringLiteral("width"), ParamValue::number(30));
    studio->parameters().set(QStringLiteral("width"), ParamValue::number(35));
    studio->parameters().set(QStringLiteral("nothing"), ParamValue::number(1));
    studio->parameters().set(
        QStringLiteral("width"), ParamValue::number(99), QStringLiteral("/other.scad"));
    QVERIFY(!QFile::exists(ScriptSettings::url(desk.box)));
    QVERIFY(written.wait(2000));
    QVERIFY(!written.wait(ScriptParameters::settingsDelayMs * 2));
    QCOMPARE(written.count(), 1);
    QCOMPARE(valuesFile(desk.box)
                 .value(QStringLiteral("values"))
                 .toObject()
                 .value(QStringLiteral("width"))
                 .toDouble(),
        35.0);
    QCOMPARE(studio->parameters().changedCount(), 1);
    QCOMPARE(studio->builds().status(), BuildsModel::Status::stale());

    // An unchanged value schedules nothing.
    studio->parameters().set(QStringLiteral("width"), ParamValue::number(35));
    QVERIFY(!written.wait(ScriptParameters::settingsDelayMs * 2));
}

void TestStudioScript::pendingValuesAreWrittenWhenTheScriptIsLeft_data()
{
    QTest::addColumn<Leaving>("leaving");
    QTest::newRow("opening another script") << Leaving::openAnother;
    QTest::newRow("closing the script") << Leaving::close;
    QTest::newRow("destroying the window model") << Leaving::destroy;
    QTest::newRow("destroying the window model while it builds") << Leaving::destroyWhileBuilding;
}

void TestStudioScript::pendingValuesAreWrittenWhenTheScriptIsLeft()
{
    QFETCH(Leaving, leaving);
    Desk desk;
    // An OpenSCAD whose builds take long and ignore the polite stop, so only the kill after the
    // grace ends them.
    const QString pidFile = desk.home.path(QStringLiteral("build.pid"));
    const QString stubborn = StudioTest::wrappedOpenSCAD(desk.home,
        QStringLiteral("stubborn-openscad"),
        QStringLiteral("    *\" -o \"*) trap '' TERM; echo $$ > '%1'; sleep 30 ;;\n").arg(pidFile));
    QVERIFY(!stubborn.isEmpty());
    const bool building = leaving == Leaving::destroyWhileBuilding;
    auto &studio = desk.start(building ? stubborn : StudioTest::openscad);
    QVERIFY(StudioTest::opened(*studio, desk.box));
    // The opening preview of a script never built.
    if (building)
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, StudioTest::buildWaitMs);
    // Changed well within the pause: nothing is written yet.
    studio->parameters().set(QStringLiteral("width"), ParamValue::number(33));
    QVERIFY(!QFile::exists(ScriptSettings::url(desk.box)));
    switch (leaving) {
    case Leaving::openAnother:
        QVERIFY(StudioTest::opened(*studio, desk.lid));
        break;
    case Leaving::close:
        studio->closeScript();
        break;
    case Leaving::destroy:
    case Leaving::destroyWhileBuilding:
        studio.reset();
        break;
    }
    QCOMPARE(storedWidth(desk.box), 33.0);
    QVERIFY(!QFile::exists(ScriptSettings::url(desk.lid)));
    // The window model went only once its build had stopped.
    if (building)
        QVERIFY(!StudioTest::running(Home::contents(pidFile).trimmed().toLongLong()));
}

void TestStudioScript::editingSwitchIsStoredAtOnce()
{
    Desk desk;
    auto &studio = desk.start();
    ScriptModel &model = studio->scriptModel();
    // Without an open script the switch stays off.
    model.setEditingAllowed(true);
    QVERIFY(!model.editingAllowed());
    QVERIFY(StudioTest::opened(*studio, desk.box));
    QVERIFY(!model.editingAllowed());
    model.setEditingAllowed(true);
    QVERIFY(model.editingAllowed());
    QCOMPARE(valuesFile(desk.box).value(QStringLiteral("editable")), QJsonValue(true));
    // The next open reads it back.
    QVERIFY(StudioTest::opened(*studio, desk.box));
    QVERIFY(model.editingAllowed());
    model.setEditingAllowed(false);
    QCOMPARE(valuesFile(desk.box).value(QStringLiteral("editable")), QJsonValue(false));
}

void TestStudioScript::supersededLoadIsDropped()
{
    Desk desk;
    auto &studio = desk.start();
    QStringList installed;
    connect(&studio->scriptModel(), &ScriptModel::scriptChanged, studio.get(),
        [&] { installed.append(studio->scriptModel().script().value_or(QString())); });
    QSignalSpy settledSpy(studio.get(), &Studio::loadSettled);
    studio->open(desk.box);
    studio->open(desk.lid);
    QCOMPARE(studio->loadingScript(), desk.lid);
    QVERIFY(settledSpy.wait(10000));
    // The replaced read of the first script has left, so it would have been applied by now.
    QVERIFY(StudioTest::ended(studio->tasks().load));
    QCOMPARE(installed, QStringList {desk.lid});
    QCOMPARE(settledSpy.count(), 1);
    QCOMPARE(studio->parameters().schema().parameters.first().defaultValue, ParamValue::number(30));
}

void TestStudioScript::sourceKeyTakesTheVersionOnlyOnceKnown()
{
    Desk desk;
    // An OpenSCAD that takes its time to tell its version.
    const QString slow = StudioTest::shellProgram(desk.home, QStringLiteral("slow-openscad"),
        QStringLiteral("case \"$1\" in\n"
                       "    --version) sleep 2; echo \"OpenSCAD version 2099.02\" ;;\n"
                       "esac\n"
                       "exit 0\n"));
    QVERIFY(!slow.isEmpty());
    auto &studio = desk.start(slow);
    ScriptModel &model = studio->scriptModel();
    QSignalSpy keys(&model, &ScriptModel::sourceKeyChanged);
    QVERIFY(StudioTest::opened(*studio, desk.box));
    const QList<IncludedFile> closure
        = IncludeCheck::closure(desk.box, StudioTest::boxScript(), QStringList());
    while (!model.sourceKey())
        QVERIFY(keys.wait(5000));
    const QString before = *model.sourceKey();
    QCOMPARE(before, SourceKey::of(StudioTest::boxScript(), closure, std::nullopt));
    while (model.sourceKey().value_or(before) == before)
        QVERIFY(keys.wait(10000));
    const QString after = *model.sourceKey();
    QVERIFY(after != before);
    QCOMPARE(after, SourceKey::of(StudioTest::boxScript(), closure, QStringLiteral("2099.02")));
}

void TestStudioScript::presetSavesAndApplies()
{
    Desk desk;
    auto &studio = desk.start();
    QVERIFY(StudioTest::opened(*studio, desk.box));
    studio->parameters().set(QStringLiteral("width"), ParamValue::number(60));
    studio->parameters().savePreset(
        QStringLiteral("  wide \n"), QStringLiteral("for trays"), false);
    studio->parameters().set(QStringLiteral("lid"), ParamValue::boolean(false));
    studio->parameters().savePreset(QStringLiteral("Bare"), std::nullopt, true);
    studio->parameters().savePreset(QStringLiteral("   "), std::nullopt, false);
    QVERIFY(!studio->parameters().presetMessage());
    QCOMPARE(studio->parameters().presetList().size(), 2);
    QCOMPARE(studio->parameters().presetList().at(0).name, QStringLiteral("Bare"));
    const Preset wide = studio->parameters().presetList().at(1);
    QCOMPARE(wide.name, QStringLiteral("wide"));
    QCOMPARE(wide.note, QStringLiteral("for trays"));

    studio->parameters().resetAll();
    QCOMPARE(studio->parameters().changedCount(), 0);
    studio->parameters().applyPreset(wide);
    QCOMPARE(studio->parameters().values().value(QStringLiteral("width")), ParamValue::number(60));
    QCOMPARE(studio->parameters().values().value(QStringLiteral("lid")), ParamValue::boolean(true));

    // OpenSCAD's customizer reads the same file.
    const QJsonObject sets = QJsonDocument::fromJson(Home::contents(ParameterSets::url(desk.box)))
                                 .object()
                                 .value(QStringLiteral("parameterSets"))
                                 .toObject();
    QCOMPARE(
        sets.value(QStringLiteral("wide")).toObject().value(QStringLiteral("width")).toString(),
        QStringLiteral("60"));
}

void TestStudioScript::valuesFileDecidesTheShownBuild()
{
    Desk desk;
    const RunStore store = desk.store();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const Run older = keep(store, desk.box, 40, now.addSecs(-60));
    const Run newer = keep(store, desk.box, 50, now);
    // A build brought in from a file is shown only when no build of the same values was made
    // here, however new it is.
    keep(store, desk.box, 40, now.addSecs(30), true);
    keep(store, desk.box, 50, now.addSecs(30), true);

    // The values last set were those of the older build: it is the one shown.
    ScriptSettings settings;
    settings.values = {{QStringLiteral("width"), ParamValue::number(40)}};
    settings.write(desk.box);
    auto &studio = desk.start();
    QSignalSpy meshes(&studio->builds(), &BuildsModel::meshRevisionChanged);
    QSignalSpy written(&studio->parameters(), &ScriptParameters::settingsWritten);
    QVERIFY(StudioTest::opened(*studio, desk.box));
    QCOMPARE(studio->builds().runs().size(), 4);
    QCOMPARE(studio->builds().currentRun()->id, older.id);
    QCOMPARE(studio->parameters().values().value(QStringLiteral("width")), ParamValue::number(40));
    while (!studio->builds().mesh())
        QVERIFY(meshes.wait(5000));
    QCOMPARE(studio->builds().status(), BuildsModel::Status::done());
    QCOMPARE(studio->builds().mesh()->triangleCount(), 1);
    // The shown build's values are written back after the pause.
    QVERIFY(written.count() > 0 || written.wait(5000));

    // Values no build was made of: the newest build made here is shown, stale against the
    // values the inspector keeps from the file.
    settings.values = {{QStringLiteral("width"), ParamValue::number(77)}};
    settings.write(desk.box);
    written.clear();
    const qint64 revision = studio->builds().meshRevision();
    QVERIFY(StudioTest::opened(*studio, desk.box));
    QVERIFY(studio->builds().currentRun());
    QCOMPARE(studio->builds().currentRun()->id, newer.id);
    QCOMPARE(studio->parameters().values().value(QStringLiteral("width")), ParamValue::number(77));
    while (studio->builds().meshRevision() == revision || !studio->builds().mesh())
        QVERIFY(meshes.wait(5000));
    QCOMPARE(studio->builds().mesh()->size()[0], 50.0);
    QCOMPARE(studio->builds().status(), BuildsModel::Status::stale());
    QVERIFY(studio->builds().valuesDirty());
    QVERIFY(written.count() > 0 || written.wait(5000));
    QCOMPARE(storedWidth(desk.box), 77.0);

    // Without stored values the newest build decides them.
    QFile::remove(ScriptSettings::url(desk.box));
    QVERIFY(StudioTest::opened(*studio, desk.box));
    QCOMPARE(studio->builds().currentRun()->id, newer.id);
    QCOMPARE(studio->parameters().values().value(QStringLiteral("width")), ParamValue::number(50));
}

void TestStudioScript::outsideEditOfACleanScriptReloadsIt()
{
    Desk desk;
    auto &studio = desk.start();
    QVERIFY(StudioTest::openedAndBuilt(*studio, desk.box));
    QSignalSpy schema(&studio->parameters(), &ScriptParameters::schemaChanged);
    const QString changed = StudioTest::boxScript() + QStringLiteral("height = 3; // [1:9]\n");
    Home::write(desk.box, QStringLiteral("height = 3; // [1:9]\n") + StudioTest::boxScript());
    QVERIFY(schema.wait(3000));
    QCOMPARE(studio->parameters().schema().parameters.first().name, QStringLiteral("height"));
    QCOMPARE(studio->parameters().values().value(QStringLiteral("height")), ParamValue::number(3));
    QVERIFY(!studio->scriptModel().sourceDirty());
    QVERIFY(!studio->scriptModel().sourceConflict());
    Q_UNUSED(changed);

    // A script deleted on disk says so and is no longer watched.
    QSignalSpy status(&studio->builds(), &BuildsModel::statusChanged);
    QFile::remove(desk.box);
    QVERIFY(status.wait(3000));
    QCOMPARE(studio->builds().status().value, BuildsModel::Status::Case::failed);
    QVERIFY(studio->builds().status().message.contains(QStringLiteral("is gone from that folder")));
    QCOMPARE(studio->scriptModel().source().left(6), QStringLiteral("height"));
    // The library is listed again, so it shows the script missing.
    QSignalSpy listed(&studio->library(), &LibraryModel::rescanned);
    QVERIFY(listed.count() > 0 || listed.wait(5000));
    // No longer watched: a file that appears again under the name is not read in.
    QSignalSpy sessions(&studio->scriptModel(), &ScriptModel::sessionChanged);
    Home::write(desk.box, StudioTest::boxScript(70));
    QVERIFY(!sessions.wait(ScriptModel::pollMs * 3));
    QCOMPARE(studio->scriptModel().source().left(6), QStringLiteral("height"));
}

void TestStudioScript::outsideEditWithUnsavedTextRaisesTheConflict()
{
    Desk desk;
    auto &studio = desk.start();
    QVERIFY(StudioTest::opened(*studio, desk.box));
    const QString mine = StudioTest::boxScript() + QStringLiteral("sphere(4);\n");
    studio->scriptModel().editSource(mine);
    QVERIFY(studio->scriptModel().sourceDirty());

    const QString theirs = StudioTest::boxScript(25);
    QSignalSpy conflicts(&studio->scriptModel(), &ScriptModel::sourceConflictChanged);
    Home::write(desk.box, theirs);
    QVERIFY(conflicts.wait(3000));
    const SourceConflict conflict = *studio->scriptModel().sourceConflict();
    QCOMPARE(conflict.base, StudioTest::boxScript());
    QCOMPARE(conflict.mine, mine);
    QCOMPARE(conflict.theirs, theirs);
    QCOMPARE(studio->scriptModel().source(), mine);

    // Saving while the conflict is pending writes nothing.
    studio->scriptModel().saveSource();
    QCOMPARE(Home::contents(desk.box), theirs.toUtf8());

    studio->scriptModel().resolveSourceConflict(SourceAnswer::takeTheirs);
    QVERIFY(!studio->scriptModel().sourceConflict());
    QCOMPARE(studio->scriptModel().source(), theirs);
    QCOMPARE(studio->parameters().schema().parameters.first().defaultValue, ParamValue::number(25));
}

void TestStudioScript::agentTextIsStagedAndChangesAreDiscarded()
{
    Desk desk;
    auto &studio = desk.start();
    ScriptModel &model = studio->scriptModel();
    QVERIFY(StudioTest::openedAndBuilt(*studio, desk.box));
    const QString agent = StudioTest::boxScript(60);
    // Only the open script takes the agent's text.
    QVERIFY(!model.stageAgentText(agent, desk.lid));
    QCOMPARE(model.source(), StudioTest::boxScript());
    QVERIFY(model.stageAgentText(agent, desk.box));
    QCOMPARE(model.source(), agent);
    QVERIFY(model.session()->stagedByAgent);
    QCOMPARE(studio->builds().status(), BuildsModel::Status::stale());
    QCOMPARE(Home::contents(desk.box), StudioTest::boxScript().toUtf8());

    // Discarding puts back the saved text and forgets the agent.
    model.discardSourceChanges();
    QCOMPARE(model.source(), StudioTest::boxScript());
    QVERIFY(!model.sourceDirty());
    QVERIFY(!model.session()->stagedByAgent);

    // Discarding drops the problems of the text it drops and checks the text it puts back.
    model.editSource(StudioTest::boxScript() + QStringLiteral("cube([1, 2, 3]\n"));
    QTRY_VERIFY_WITH_TIMEOUT(!model.findings().isEmpty(), 15000);
    model.discardSourceChanges();
    QCOMPARE(model.findings(), QList<ScadFinding>());
    const quint64 discarded = studio->tasks().check.generation();
    QVERIFY(StudioTest::endedSince(studio->tasks().check, discarded));
    QCOMPARE(model.findings(), QList<ScadFinding>());

    // The user's own unsaved edits are never replaced by the agent.
    const QString mine = StudioTest::boxScript(21);
    model.editSource(mine);
    QVERIFY_THROWS_EXCEPTION(ModelError, model.stageAgentText(agent, desk.box));
    QCOMPARE(model.source(), mine);

    // Discarding while a change made outside conflicts with them ends the conflict too.
    QSignalSpy conflicts(&model, &ScriptModel::sourceConflictChanged);
    Home::write(desk.box, StudioTest::boxScript(25));
    QVERIFY(conflicts.wait(3000));
    QVERIFY(model.sourceConflict());
    model.discardSourceChanges();
    QVERIFY(!model.sourceConflict());
    QVERIFY(!model.sourceDirty());
}

void TestStudioScript::syntaxErrorShowsAfterTheParseCheck()
{
    Desk desk;
    auto &studio = desk.start();
    QVERIFY(StudioTest::opened(*studio, desk.box));
    QSignalSpy findings(&studio->scriptModel(), &ScriptModel::findingsChanged);
    studio->scriptModel().editSource(
        StudioTest::boxScript() + QStringLiteral("cube([1, 2, 3]\nsphere(2);\n"));
    // The local check's findings come first, OpenSCAD's later.
    QVERIFY(findings.wait(15000));
    const QList<ScadFinding> local = studio->scriptModel().findings();
    QVERIFY(findings.wait(15000));
    const QList<ScadFinding> checked = studio->scriptModel().findings();
    QVERIFY(checked != local);
    const bool openscadError = std::any_of(checked.cbegin(), checked.cend(), [](const auto &f) {
        return f.severity == ScadFinding::Severity::error && f.message.contains("ERROR:");
    });
    QVERIFY2(openscadError, qPrintable(QDebug::toString(checked)));
    // No hidden copy is left beside the script.
    QCOMPARE(QDir(QFileInfo(desk.box).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestStudioScript::aBurstOfEditsIsCheckedWithItsLastText_data()
{
    QTest::addColumn<bool>("byRange");
    QTest::newRow("each edit the whole text") << false;
    QTest::newRow("each edit the character the editor typed") << true;
}

void TestStudioScript::aBurstOfEditsIsCheckedWithItsLastText()
{
    QFETCH(bool, byRange);
    Desk desk;
    auto &studio = desk.start();
    ScriptModel &model = studio->scriptModel();
    QVERIFY(StudioTest::opened(*studio, desk.box));
    QSignalSpy findings(&model, &ScriptModel::findingsChanged);
    QSignalSpy sessions(&model, &ScriptModel::sessionChanged);
    // Typed one character at a time: the texts before the last leave a bracket open, the last
    // lacks only its ";".
    const QString last = StudioTest::boxScript() + QStringLiteral("a = [1, 2]\n");
    const qsizetype first = StudioTest::boxScript().size();
    for (qsizetype typed = first + 1; typed <= last.size(); ++typed) {
        if (byRange)
            model.replaceSource(int(typed - 1), 0, last.sliced(typed - 1, 1));
        else
            model.editSource(last.left(typed));
    }
    QCOMPARE(model.source(), last);
    QCOMPARE(sessions.count(), last.size() - first);
    QVERIFY(model.sourceDirty());
    // A range that already holds its characters changes nothing.
    model.replaceSource(int(first), 1, last.sliced(first, 1));
    QCOMPARE(sessions.count(), last.size() - first);
    QVERIFY(findings.wait(15000));
    // The first findings shown are the last text's: none of the brackets an earlier text left
    // open is reported.
    QCOMPARE(model.findings(), ScadCheck::local(last));
    QCOMPARE(model.findings().size(), 1);
}

void TestStudioScript::editsAtSeveralPlacesReachTheTextAndTheFile_data()
{
    QTest::addColumn<QList<Keystroke>>("keys");
    const int end = int(StudioTest::boxScript().size());
    QTest::newRow("typed at the end, then taken back")
        << QList<Keystroke> {{end, 0, "a"}, {end + 1, 0, "b"}, {end + 1, 1, ""}, {end, 1, ""}};
    QTest::newRow("typed at two places, the later one first")
        << QList<Keystroke> {{20, 0, "x"}, {21, 0, "y"}, {3, 0, "z"}, {23, 0, "w"}};
    QTest::newRow("a character replaced by another") << QList<Keystroke> {{5, 1, "#"}};
    QTest::newRow("a deletion across the keys just typed")
        << QList<Keystroke> {{8, 0, "a"}, {9, 0, "b"}, {10, 0, "c"}, {6, 5, ""}};
    QTest::newRow("a paste over the keys just typed and past them")
        << QList<Keystroke> {{8, 0, "a"}, {9, 0, "b"}, {9, 4, "pasted"}};
}

void TestStudioScript::editsAtSeveralPlacesReachTheTextAndTheFile()
{
    QFETCH(QList<Keystroke>, keys);
    Desk desk;
    auto &studio = desk.start();
    ScriptModel &model = studio->scriptModel();
    QVERIFY(StudioTest::opened(*studio, desk.box));
    QString expected = StudioTest::boxScript();
    for (const Keystroke &key : keys) {
        model.replaceSource(key.position, key.removed, key.inserted);
        expected.replace(key.position, key.removed, key.inserted);
        QCOMPARE(model.sourceDirty(), expected != StudioTest::boxScript());
    }
    QCOMPARE(model.source(), expected);
    QCOMPARE(model.session()->buffer.text, expected);
    model.saveSource();
    QVERIFY(!model.sourceError());
    QCOMPARE(Home::contents(desk.box), expected.toUtf8());
    QVERIFY(!model.sourceDirty());
}

void TestStudioScript::lateCheckOfChangedTextIsDropped()
{
    Desk desk;
    // An OpenSCAD that takes three seconds over each check: a check of a short script is over in
    // a few milliseconds, too soon to change the text while it runs.
    const QString slow = StudioTest::wrappedOpenSCAD(desk.home, QStringLiteral("slow-openscad"),
        QStringLiteral("    *\" echo \"*) sleep 3 ;;\n"));
    QVERIFY(!slow.isEmpty());
    auto &studio = desk.start(slow);
    ScriptModel &model = studio->scriptModel();
    QVERIFY(StudioTest::opened(*studio, desk.box));
    model.editSource(StudioTest::boxScript() + QStringLiteral("cube([1, 2, 3]\nsphere(2);\n"));
    TaskSlot &check = studio->tasks().check;
    // OpenSCAD's check starts once the local check's findings are shown.
    QTRY_VERIFY_WITH_TIMEOUT(check.isRunning(), 5000);
    const QList<ScadFinding> local = model.findings();
    // The text changes while OpenSCAD checks the old one, without a new check being asked: the
    // user takes the text another program saved meanwhile.
    QSignalSpy conflicts(&model, &ScriptModel::sourceConflictChanged);
    Home::write(desk.box, StudioTest::boxScript(25));
    QVERIFY(conflicts.wait(2500));
    QVERIFY(check.isRunning());
    model.resolveSourceConflict(SourceAnswer::takeTheirs);
    QCOMPARE(model.source(), StudioTest::boxScript(25));
    // The old text's check gives way to one of the text taken, which finds nothing: neither the
    // old text's local findings nor its late OpenSCAD error are shown.
    QVERIFY(!local.isEmpty());
    const quint64 taken = check.generation();
    QVERIFY(StudioTest::endedSince(check, taken, 15000));
    QCOMPARE(model.findings(), QList<ScadFinding>());
}

void TestStudioScript::textFromElsewhereIsCheckedItself_data()
{
    QTest::addColumn<Retext>("route");
    QTest::newRow("the disk's text taken over unsaved edits") << Retext::takeTheirs;
    QTest::newRow("the disk's text read into a clean script") << Retext::diskChange;
    QTest::newRow("the agent's text staged") << Retext::agent;
}

// The problems shown are those of the text shown, whichever way the text came.
void TestStudioScript::textFromElsewhereIsCheckedItself()
{
    QFETCH(Retext, route);
    Desk desk;
    const QString broken = StudioTest::boxScript() + QStringLiteral("cube([1, 2, 3]\n");
    Home::write(desk.box, broken);
    auto &studio = desk.start();
    ScriptModel &model = studio->scriptModel();
    QVERIFY(StudioTest::opened(*studio, desk.box));
    if (route == Retext::takeTheirs)
        model.editSource(broken + QStringLiteral("sphere(2);\n"));
    // The open bracket is shown.
    QTRY_VERIFY_WITH_TIMEOUT(!model.findings().isEmpty(), 15000);

    const QString clean = StudioTest::boxScript(25);
    QSignalSpy sessions(&model, &ScriptModel::sessionChanged);
    switch (route) {
    case Retext::takeTheirs: {
        QSignalSpy conflicts(&model, &ScriptModel::sourceConflictChanged);
        Home::write(desk.box, clean);
        QVERIFY(conflicts.wait(3000));
        model.resolveSourceConflict(SourceAnswer::takeTheirs);
        break;
    }
    case Retext::diskChange:
        Home::write(desk.box, clean);
        QVERIFY(sessions.wait(3000));
        break;
    case Retext::agent:
        QVERIFY(model.stageAgentText(clean, desk.box));
        break;
    }
    QCOMPARE(model.source(), clean);
    QCOMPARE(model.findings(), QList<ScadFinding>());
    // OpenSCAD's check of the text taken finds nothing either.
    TaskSlot &check = studio->tasks().check;
    const quint64 changed = check.generation();
    QVERIFY(StudioTest::endedSince(check, changed));
    QCOMPARE(model.findings(), QList<ScadFinding>());
}

void TestStudioScript::saveRefusesToReplaceAFileItCannotReadBack()
{
    Desk desk;
    auto &studio = desk.start();
    QVERIFY(StudioTest::opened(*studio, desk.box));
    studio->scriptModel().editSource(StudioTest::boxScript(44));
    // Another program leaves bytes that are not UTF-8 text.
    QByteArray foreign = StudioTest::boxScript().toUtf8();
    foreign.append("\xff\xfe binary\n");
    {
        QFile out(desk.box);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(foreign);
    }
    studio->scriptModel().saveSource();
    QVERIFY(studio->scriptModel().sourceError().has_value());
    QVERIFY2(studio->scriptModel().sourceError()->contains(QStringLiteral("main.scad")),
        qPrintable(*studio->scriptModel().sourceError()));
    QCOMPARE(Home::contents(desk.box), foreign);
    QCOMPARE(studio->scriptModel().source(), StudioTest::boxScript(44));
    QVERIFY(studio->scriptModel().sourceDirty());

    // A file that is simply gone is written anew.
    QFile::remove(desk.box);
    studio->scriptModel().saveSource();
    QVERIFY(!studio->scriptModel().sourceError());
    QCOMPARE(Home::contents(desk.box), StudioTest::boxScript(44).toUtf8());
    QVERIFY(!studio->scriptModel().sourceDirty());
    QCOMPARE(studio->parameters().schema().parameters.first().defaultValue, ParamValue::number(44));
}

void TestStudioScript::valuesFileIsNotWrittenThroughALink()
{
    Desk desk;
    const QString elsewhere = desk.home.path(QStringLiteral("elsewhere.json"));
    Home::write(elsewhere, QStringLiteral("{}"));
    QVERIFY(QFile::link(elsewhere, ScriptSettings::url(desk.box)));
    auto &studio = desk.start();
    QVERIFY(StudioTest::opened(*studio, desk.box));
    studio->parameters().set(QStringLiteral("width"), ParamValue::number(31));
    studio->parameters().writeSettings();
    QCOMPARE(Home::contents(elsewhere), QByteArray("{}"));
    // Refused with a sentence naming the file; the values stay in the window.
    QVERIFY(studio->scriptModel().sourceError().has_value());
    QVERIFY2(studio->scriptModel().sourceError()->contains(QStringLiteral("main.values.json")),
        qPrintable(*studio->scriptModel().sourceError()));
    QCOMPARE(studio->parameters().values().value(QStringLiteral("width")), ParamValue::number(31));
}

void TestStudioScript::unsavedTextIsNotLeftWithoutAnAnswer()
{
    Desk desk;
    auto &studio = desk.start();
    QVERIFY(StudioTest::opened(*studio, desk.box));
    studio->scriptModel().editSource(StudioTest::boxScript(21));

    // Cancel keeps the text and the script.
    studio->open(desk.lid);
    QCOMPARE(studio->scriptModel().script(), desk.box);
    QVERIFY(!studio->loadingScript());
    QCOMPARE(studio->scriptModel().source(), StudioTest::boxScript(21));

    desk.home.prompts().leaveAnswer = Studio::LeaveAnswer::save;
    QVERIFY(StudioTest::opened(*studio, desk.lid));
    QCOMPARE(desk.home.prompts().leaves, QStringList(2, QStringLiteral("main.scad|switch models")));
    QCOMPARE(Home::contents(desk.box), StudioTest::boxScript(21).toUtf8());
}

void TestStudioScript::stageToolsAndPlacement()
{
    Desk desk;
    const RunStore store = desk.store();
    keep(store, desk.box, 20, QDateTime::currentDateTimeUtc());
    auto &studio = desk.start();
    QSignalSpy meshes(&studio->builds(), &BuildsModel::meshRevisionChanged);
    QVERIFY(StudioTest::opened(*studio, desk.box));
    while (!studio->builds().mesh())
        QVERIFY(meshes.wait(5000));

    studio->stageTools().toggle(StageTool::measure);
    studio->stageTools().pick(MeasurePoint({0, 0, 0}, {0, 0, 1}, PickKind::point));
    QVERIFY(!studio->stageTools().measurement());
    studio->stageTools().pick(MeasurePoint({3, 4, 0}, {0, 0, 1}, PickKind::point));
    QCOMPARE(studio->stageTools().measurement()->millimetres, 5.0);
    studio->stageTools().pick(MeasurePoint({1, 1, 1}, {0, 0, 1}, PickKind::point));
    QCOMPARE(studio->stageTools().picks().size(), 1);
    studio->stageTools().toggle(StageTool::move);
    QCOMPARE(studio->stageTools().stageTool(), StageTool::move);
    QVERIFY(studio->stageTools().picks().isEmpty());

    // Paint: the regions are made off the main thread, then a click paints the solid.
    QSignalSpy preparing(&studio->stagePaint(), &StagePaint::paintPreparingChanged);
    studio->stageTools().toggle(StageTool::paint);
    QVERIFY(!studio->stagePaint().paintPreparing() || preparing.wait(5000));
    QVERIFY(studio->stagePaint().paintRegions());
    studio->stagePaint().paint(0);
    QCOMPARE(studio->builds().colours()->used(), QList<RGB> {RGB(217, 43, 43)});
    QCOMPARE(store.colours(*studio->builds().currentRun(), 1), studio->builds().colours());
    // The build's thumbnail is drawn again with the paint, off the main thread, and listed.
    const Run painted = *studio->builds().currentRun();
    const QString thumbFile = store.thumbnailURL(painted);
    QSignalSpy thumbs(&studio->library(), &LibraryModel::thumbsChanged);
    while (studio->library().thumbs().value(desk.box) != thumbFile || !QFile::exists(thumbFile))
        QVERIFY(thumbs.wait(5000));
    const QImage thumb = QImage(thumbFile).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(thumb.size(), QSize(320, 320));
    QCOMPARE(qAlpha(thumb.pixel(0, 0)), 0);
    int red = 0;
    for (int y = 0; y < thumb.height(); ++y) {
        for (int x = 0; x < thumb.width(); ++x) {
            const QRgb c = thumb.pixel(x, y);
            red += qAlpha(c) == 255 && qRed(c) > qGreen(c) + 60 && qRed(c) > qBlue(c) + 60;
        }
    }
    QVERIFY2(red > 1000, "the thumbnail shows the red paint");

    QUndoStack undo;
    studio->stageTools().setUndoStack(&undo);
    Placement tilted;
    tilted.pitch = 30;
    tilted.yaw = 45;
    tilted.z = 5;
    studio->stageTools().setPlacement(tilted);
    studio->stageTools().layOnPlate();
    QCOMPARE(studio->stageTools().placement().pitch, 0.0);
    QCOMPARE(studio->stageTools().placement().yaw, 45.0);
    QCOMPARE(studio->stageTools().placement().z, 0.0);
    undo.undo();
    QCOMPARE(studio->stageTools().placement(), tilted);
    undo.redo();
    QCOMPARE(studio->stageTools().placement().pitch, 0.0);
    const auto stored = desk.home.defaults().jsonValue(QStringLiteral("placement:") + desk.box);
    QCOMPARE(Placement::fromJson(stored->toObject()), studio->stageTools().placement());

    studio->stageTools().setMeasureUnit(MeasureUnit::centimetres);
    QCOMPARE(desk.home.defaults().stringValue(QStringLiteral("measureUnit")),
        QStringLiteral("centimetres"));

    // Space opens Quick Look on the shown build, Esc closes it; typing in a field is left alone.
    StudioKey space {Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")};
    StudioKey typed = space;
    typed.focusTakesKeys = true;
    QVERIFY(!studio->quickLook().handleKey(typed));
    QVERIFY(studio->quickLook().handleKey(space));
    QCOMPARE(studio->quickLook().id(), studio->builds().currentRun()->id);
    StudioKey shifted = space;
    shifted.modifiers = Qt::ShiftModifier;
    QVERIFY(!studio->quickLook().handleKey(shifted));
    QVERIFY(studio->quickLook().handleKey({Qt::Key_Escape, Qt::NoModifier, QString()}));
    QVERIFY(!studio->quickLook().id());
}

// A step moves the script it was made on: once another script is open there is nothing to undo,
// so Ctrl+Z there leaves that script where it is and the first one where the step put it.
void TestStudioScript::placementStepsStayWithTheirScript()
{
    Desk desk;
    const RunStore store = desk.store();
    keep(store, desk.box, 20, QDateTime::currentDateTimeUtc());
    keep(store, desk.lid, 30, QDateTime::currentDateTimeUtc());
    auto &studio = desk.start();
    StageTools &stage = studio->stageTools();
    QUndoStack undo;
    stage.setUndoStack(&undo);
    QVERIFY(StudioTest::opened(*studio, desk.box));
    Placement tilted;
    tilted.pitch = 30;
    tilted.z = 5;
    stage.setPlacement(tilted);
    stage.layOnPlate();
    const Placement laid = stage.placement();
    QVERIFY(undo.canUndo());

    QVERIFY(StudioTest::opened(*studio, desk.lid));
    QVERIFY(!undo.canUndo());
    undo.undo();
    QCOMPARE(stage.placement(), Placement::identity());
    const auto stored = [&](const QString &script) {
        const auto json = desk.home.defaults().jsonValue(QStringLiteral("placement:") + script);
        return json ? Placement::fromJson(json->toObject()) : std::nullopt;
    };
    QCOMPARE(stored(desk.lid), std::optional(Placement::identity()));
    QCOMPARE(stored(desk.box), std::optional(laid));

    // Closing the script leaves nothing to undo either.
    stage.setPlacement(tilted);
    stage.layOnPlate();
    QVERIFY(undo.canUndo());
    studio->closeScript();
    QVERIFY(!undo.canUndo());
}

TOLVAN_TEST_MAIN(TestStudioScript)
#include "tst_studioscript.moc"
