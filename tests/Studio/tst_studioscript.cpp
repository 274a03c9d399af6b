// The open script in the window model: values and their file, presets, the checks, saving, and
// following changes made on disk, with the real OpenSCAD for the parse check.

#include "StudioFixture.h"
#include "TolvanTest.h"

#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Scripts/ScriptSettings.h"

#include <QJsonDocument>
#include <QJsonObject>

using StudioTest::Home;

namespace {

QJsonObject valuesFile(const QString &script)
{
    return QJsonDocument::fromJson(Home::contents(ScriptSettings::url(script))).object();
}

// Keeps a build of the script with the given width: a small cube as its mesh.
Run keep(const RunStore &store, const QString &script, int width, QDateTime date)
{
    Run run;
    run.id = QUuid::createUuid();
    run.scriptPath = script;
    run.date = date;
    run.values = {{QStringLiteral("width"), ParamValue::number(width)},
        {QStringLiteral("lid"), ParamValue::boolean(true)}};
    const StlMesh mesh(std::vector<float> {0, 0, 0, float(width), 0, 0, 0, 10, 0});
    store.save(run, mesh.binarySTL(), std::nullopt, std::nullopt);
    return run;
}

} // namespace

class TestStudioScript : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valueChangeWritesTheValuesFileOnceAfterThePause();
    void presetSavesAndApplies();
    void valuesFileDecidesTheShownBuild();
    void outsideEditOfACleanScriptReloadsIt();
    void outsideEditWithUnsavedTextRaisesTheConflict();
    void syntaxErrorShowsAfterTheParseCheck();
    void saveRefusesToReplaceAFileItCannotReadBack();
    void valuesFileIsNotWrittenThroughALink();
    void unsavedTextIsNotLeftWithoutAnAnswer();
    void stageToolsAndPlacement();
};

void TestStudioScript::valueChangeWritesTheValuesFileOnceAfterThePause()
{
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    auto studio = home.start();
    QVERIFY(StudioTest::opened(*studio, script));
    QCOMPARE(studio->values().value(QStringLiteral("width")), ParamValue::number(20));
    QVERIFY(!QFile::exists(ScriptSettings::url(script)));

    QSignalSpy written(studio.get(), &Studio::settingsWritten);
    studio->set(QStringLiteral("width"), ParamValue::number(30));
    studio->set(QStringLiteral("width"), ParamValue::number(35));
    studio->set(QStringLiteral("nothing"), ParamValue::number(1));
    studio->set(QStringLiteral("width"), ParamValue::number(99), QStringLiteral("/other.scad"));
    QVERIFY(!QFile::exists(ScriptSettings::url(script)));
    QVERIFY(written.wait(2000));
    QVERIFY(!written.wait(Studio::settingsDelayMs * 2));
    QCOMPARE(written.count(), 1);
    QCOMPARE(valuesFile(script)
                 .value(QStringLiteral("values"))
                 .toObject()
                 .value(QStringLiteral("width"))
                 .toDouble(),
        35.0);
    QCOMPARE(studio->changedCount(), 1);
    QCOMPARE(studio->status(), Studio::Status::stale());

    // An unchanged value schedules nothing.
    studio->set(QStringLiteral("width"), ParamValue::number(35));
    QVERIFY(!written.wait(Studio::settingsDelayMs * 2));
}

void TestStudioScript::presetSavesAndApplies()
{
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    auto studio = home.start();
    QVERIFY(StudioTest::opened(*studio, script));
    studio->set(QStringLiteral("width"), ParamValue::number(60));
    studio->savePreset(QStringLiteral("  wide \n"), QStringLiteral("for trays"), false);
    studio->set(QStringLiteral("lid"), ParamValue::boolean(false));
    studio->savePreset(QStringLiteral("Bare"), std::nullopt, true);
    studio->savePreset(QStringLiteral("   "), std::nullopt, false);
    QVERIFY(!studio->presetMessage());
    QCOMPARE(studio->presetList().size(), 2);
    QCOMPARE(studio->presetList().at(0).name, QStringLiteral("Bare"));
    const Preset wide = studio->presetList().at(1);
    QCOMPARE(wide.name, QStringLiteral("wide"));
    QCOMPARE(wide.note, QStringLiteral("for trays"));

    studio->resetAll();
    QCOMPARE(studio->changedCount(), 0);
    studio->applyPreset(wide);
    QCOMPARE(studio->values().value(QStringLiteral("width")), ParamValue::number(60));
    QCOMPARE(studio->values().value(QStringLiteral("lid")), ParamValue::boolean(true));

    // OpenSCAD's customizer reads the same file.
    const QJsonObject sets = QJsonDocument::fromJson(Home::contents(ParameterSets::url(script)))
                                 .object()
                                 .value(QStringLiteral("parameterSets"))
                                 .toObject();
    QCOMPARE(
        sets.value(QStringLiteral("wide")).toObject().value(QStringLiteral("width")).toString(),
        QStringLiteral("60"));
}

void TestStudioScript::valuesFileDecidesTheShownBuild()
{
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    const RunStore store(home.path(QStringLiteral(".local/share/Tolvan/runs")));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const Run older = keep(store, script, 40, now.addSecs(-60));
    const Run newer = keep(store, script, 50, now);

    // The values last set were those of the older build: it is the one shown.
    ScriptSettings settings;
    settings.values = {{QStringLiteral("width"), ParamValue::number(40)}};
    settings.write(script);
    auto studio = home.start();
    QSignalSpy meshes(studio.get(), &Studio::meshRevisionChanged);
    QVERIFY(StudioTest::opened(*studio, script));
    QCOMPARE(studio->runs().size(), 2);
    QCOMPARE(studio->currentRun()->id, older.id);
    QCOMPARE(studio->values().value(QStringLiteral("width")), ParamValue::number(40));
    while (!studio->mesh())
        QVERIFY(meshes.wait(5000));
    QCOMPARE(studio->status(), Studio::Status::done());
    QCOMPARE(studio->mesh()->triangleCount(), 1);

    // Values no build was made of: no build is shown rather than one of other values.
    settings.values = {{QStringLiteral("width"), ParamValue::number(77)}};
    settings.write(script);
    QVERIFY(StudioTest::opened(*studio, script));
    QVERIFY(!studio->currentRun());
    QVERIFY(!studio->mesh());
    QCOMPARE(studio->values().value(QStringLiteral("width")), ParamValue::number(77));
    QCOMPARE(studio->status(), Studio::Status::stale());

    // Without stored values the newest build decides them.
    QFile::remove(ScriptSettings::url(script));
    QVERIFY(StudioTest::opened(*studio, script));
    QCOMPARE(studio->currentRun()->id, newer.id);
    QCOMPARE(studio->values().value(QStringLiteral("width")), ParamValue::number(50));
}

void TestStudioScript::outsideEditOfACleanScriptReloadsIt()
{
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    auto studio = home.start();
    QVERIFY(StudioTest::opened(*studio, script));
    QSignalSpy schema(studio.get(), &Studio::schemaChanged);
    const QString changed = StudioTest::boxScript() + QStringLiteral("height = 3; // [1:9]\n");
    Home::write(script, QStringLiteral("height = 3; // [1:9]\n") + StudioTest::boxScript());
    QVERIFY(schema.wait(3000));
    QCOMPARE(studio->schema().parameters.first().name, QStringLiteral("height"));
    QCOMPARE(studio->values().value(QStringLiteral("height")), ParamValue::number(3));
    QVERIFY(!studio->sourceDirty());
    QVERIFY(!studio->sourceConflict());
    Q_UNUSED(changed);

    // A script deleted on disk says so and is no longer watched.
    QSignalSpy status(studio.get(), &Studio::statusChanged);
    QFile::remove(script);
    QVERIFY(status.wait(3000));
    QCOMPARE(studio->status().value, Studio::Status::Case::failed);
    QVERIFY(studio->status().message.contains(QStringLiteral("is gone from that folder")));
    QCOMPARE(studio->source().left(6), QStringLiteral("height"));
}

void TestStudioScript::outsideEditWithUnsavedTextRaisesTheConflict()
{
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    auto studio = home.start();
    QVERIFY(StudioTest::opened(*studio, script));
    const QString mine = StudioTest::boxScript() + QStringLiteral("sphere(4);\n");
    studio->editSource(mine);
    QVERIFY(studio->sourceDirty());

    const QString theirs = StudioTest::boxScript(25);
    QSignalSpy conflicts(studio.get(), &Studio::sourceConflictChanged);
    Home::write(script, theirs);
    QVERIFY(conflicts.wait(3000));
    const SourceConflict conflict = *studio->sourceConflict();
    QCOMPARE(conflict.base, StudioTest::boxScript());
    QCOMPARE(conflict.mine, mine);
    QCOMPARE(conflict.theirs, theirs);
    QCOMPARE(studio->source(), mine);

    // Saving while the conflict is pending writes nothing.
    studio->saveSource();
    QCOMPARE(Home::contents(script), theirs.toUtf8());

    studio->resolveSourceConflict(SourceAnswer::takeTheirs);
    QVERIFY(!studio->sourceConflict());
    QCOMPARE(studio->source(), theirs);
    QCOMPARE(studio->schema().parameters.first().defaultValue, ParamValue::number(25));
}

void TestStudioScript::syntaxErrorShowsAfterTheParseCheck()
{
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    auto studio = home.start();
    QVERIFY(StudioTest::opened(*studio, script));
    QSignalSpy findings(studio.get(), &Studio::findingsChanged);
    studio->editSource(StudioTest::boxScript() + QStringLiteral("cube([1, 2, 3]\nsphere(2);\n"));
    const QList<ScadFinding> local = studio->findings();
    QVERIFY(findings.wait(15000));
    const QList<ScadFinding> checked = studio->findings();
    QVERIFY(checked != local);
    const bool openscadError = std::any_of(checked.cbegin(), checked.cend(), [](const auto &f) {
        return f.severity == ScadFinding::Severity::error && f.message.contains("ERROR:");
    });
    QVERIFY2(openscadError, qPrintable(QDebug::toString(checked)));
    // No hidden copy is left beside the script.
    QCOMPARE(QDir(QFileInfo(script).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestStudioScript::saveRefusesToReplaceAFileItCannotReadBack()
{
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    auto studio = home.start();
    QVERIFY(StudioTest::opened(*studio, script));
    studio->editSource(StudioTest::boxScript(44));
    // Another program leaves bytes that are not UTF-8 text.
    QByteArray foreign = StudioTest::boxScript().toUtf8();
    foreign.append("\xff\xfe binary\n");
    {
        QFile out(script);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(foreign);
    }
    studio->saveSource();
    QVERIFY(studio->sourceError().has_value());
    QVERIFY2(studio->sourceError()->contains(QStringLiteral("main.scad")),
        qPrintable(*studio->sourceError()));
    QCOMPARE(Home::contents(script), foreign);
    QCOMPARE(studio->source(), StudioTest::boxScript(44));
    QVERIFY(studio->sourceDirty());

    // A file that is simply gone is written anew.
    QFile::remove(script);
    studio->saveSource();
    QVERIFY(!studio->sourceError());
    QCOMPARE(Home::contents(script), StudioTest::boxScript(44).toUtf8());
    QVERIFY(!studio->sourceDirty());
    QCOMPARE(studio->schema().parameters.first().defaultValue, ParamValue::number(44));
}

void TestStudioScript::valuesFileIsNotWrittenThroughALink()
{
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    const QString elsewhere = home.path(QStringLiteral("elsewhere.json"));
    Home::write(elsewhere, QStringLiteral("{}"));
    QVERIFY(QFile::link(elsewhere, ScriptSettings::url(script)));
    auto studio = home.start();
    QVERIFY(StudioTest::opened(*studio, script));
    studio->set(QStringLiteral("width"), ParamValue::number(31));
    studio->writeSettings();
    QCOMPARE(Home::contents(elsewhere), QByteArray("{}"));
    // Refused with a sentence naming the file; the values stay in the window.
    QVERIFY(studio->sourceError().has_value());
    QVERIFY2(studio->sourceError()->contains(QStringLiteral("main.values.json")),
        qPrintable(*studio->sourceError()));
    QCOMPARE(studio->values().value(QStringLiteral("width")), ParamValue::number(31));
}

void TestStudioScript::unsavedTextIsNotLeftWithoutAnAnswer()
{
    Home home;
    home.skipSamples();
    const QString box = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    const QString lid = home.project(QStringLiteral("Lid"), StudioTest::boxScript(30));
    auto studio = home.start();
    QVERIFY(StudioTest::opened(*studio, box));
    studio->editSource(StudioTest::boxScript(21));

    // No question installed: the text stays.
    studio->open(lid);
    QCOMPARE(studio->script(), box);
    QVERIFY(!studio->loadingScript());

    QStringList asked;
    studio->setLeaveQuestion(
        [&asked](QString file, QString action) -> QCoro::Task<Studio::LeaveAnswer> {
            asked.append(file + QLatin1Char('|') + action);
            co_return Studio::LeaveAnswer::save;
        });
    QVERIFY(StudioTest::opened(*studio, lid));
    QCOMPARE(asked, QStringList {QStringLiteral("main.scad|switch models")});
    QCOMPARE(Home::contents(box), StudioTest::boxScript(21).toUtf8());
}

void TestStudioScript::stageToolsAndPlacement()
{
    Home home;
    home.skipSamples();
    const QString script = home.project(QStringLiteral("Box"), StudioTest::boxScript());
    const RunStore store(home.path(QStringLiteral(".local/share/Tolvan/runs")));
    keep(store, script, 20, QDateTime::currentDateTimeUtc());
    auto studio = home.start();
    QSignalSpy meshes(studio.get(), &Studio::meshRevisionChanged);
    QVERIFY(StudioTest::opened(*studio, script));
    while (!studio->mesh())
        QVERIFY(meshes.wait(5000));

    studio->toggle(StageTool::measure);
    studio->pick(MeasurePoint({0, 0, 0}, {0, 0, 1}, PickKind::point));
    QVERIFY(!studio->measurement());
    studio->pick(MeasurePoint({3, 4, 0}, {0, 0, 1}, PickKind::point));
    QCOMPARE(studio->measurement()->millimetres, 5.0);
    studio->pick(MeasurePoint({1, 1, 1}, {0, 0, 1}, PickKind::point));
    QCOMPARE(studio->picks().size(), 1);
    studio->toggle(StageTool::move);
    QCOMPARE(studio->stageTool(), StageTool::move);
    QVERIFY(studio->picks().isEmpty());

    // Paint: the regions are made off the main thread, then a click paints the solid.
    QSignalSpy preparing(studio.get(), &Studio::paintPreparingChanged);
    studio->toggle(StageTool::paint);
    QVERIFY(!studio->paintPreparing() || preparing.wait(5000));
    QVERIFY(studio->paintRegions());
    studio->paint(0);
    QCOMPARE(studio->colours()->used(), QList<RGB> {RGB(217, 43, 43)});
    QCOMPARE(store.colours(*studio->currentRun(), 1), studio->colours());

    QUndoStack undo;
    studio->setUndoStack(&undo);
    Placement tilted;
    tilted.pitch = 30;
    tilted.yaw = 45;
    tilted.z = 5;
    studio->setPlacement(tilted);
    studio->layOnPlate();
    QCOMPARE(studio->placement().pitch, 0.0);
    QCOMPARE(studio->placement().yaw, 45.0);
    QCOMPARE(studio->placement().z, 0.0);
    undo.undo();
    QCOMPARE(studio->placement(), tilted);
    undo.redo();
    QCOMPARE(studio->placement().pitch, 0.0);
    const auto stored = home.defaults().jsonValue(QStringLiteral("placement:") + script);
    QCOMPARE(Placement::fromJson(stored->toObject()), studio->placement());

    studio->setMeasureUnit(MeasureUnit::centimetres);
    QCOMPARE(
        home.defaults().stringValue(QStringLiteral("measureUnit")), QStringLiteral("centimetres"));

    // Space opens Quick Look on the shown build, Esc closes it; typing in a field is left alone.
    StudioKey space {Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")};
    StudioKey typed = space;
    typed.focusTakesKeys = true;
    QVERIFY(!studio->handleKey(typed));
    QVERIFY(studio->handleKey(space));
    QCOMPARE(studio->quickLook(), studio->currentRun()->id);
    StudioKey shifted = space;
    shifted.modifiers = Qt::ShiftModifier;
    QVERIFY(!studio->handleKey(shifted));
    QVERIFY(studio->handleKey({Qt::Key_Escape, Qt::NoModifier, QString()}));
    QVERIFY(!studio->quickLook());
}

TOLVAN_TEST_MAIN(TestStudioScript)
#include "tst_studioscript.moc"
