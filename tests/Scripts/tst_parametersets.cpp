#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Scripts/ParameterSets.h"
#include "WexaCore/Scripts/PresetFile.h"
#include "WexaCore/Scripts/ScadParser.h"
#include "WexaCore/Scripts/ScriptSchema.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTimeZone>

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(TOLVAN_FIXTURES "/Scripts/customizer/") + name;
}

ScriptSchema knob()
{
    return ScadParser::parse(QString::fromUtf8(TestFiles::read(fixture("knob.scad"))));
}

Parameter parameterOf(const ParamKind &kind)
{
    return Parameter {"p", "Parameters", "", kind, ParamValue::number(0)};
}

const QDateTime created(QDate(2025, 1, 31), QTime(14, 5, 9), QTimeZone::utc());

} // namespace

class ParameterSetsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The file in the form OpenSCAD's customizer writes: every value a JSON string.
    void readsOpenScadsOwnForm()
    {
        const ParameterSets sets = ParameterSets::read(fixture("knob.json"));
        QCOMPARE(
            sets.names(), (QStringList {"Big knob", "design default values", "Set 2", "Set 10"}));
        const ScriptSchema schema = knob();
        const ParameterSets::Converted big = sets.values("Big knob", schema);
        QCOMPARE(big.skipped, QStringList());
        QCOMPARE(big.values,
            (ParamValues {{"diameter", ParamValue::number(60)}, {"grips", ParamValue::number(24)},
                {"knurled", ParamValue::boolean(true)}, {"label", ParamValue::string("MAIN")},
                {"shaft", ParamValue::number(8.5)}, {"size", ParamValue::vector({20, 30, 10})},
                {"style", ParamValue::string("flat")}, {"tint", ParamValue::string("#C55100")}}));
        QCOMPARE(sets.values("design default values", schema).values, schema.defaults());
        const ParameterSets::Converted bad = sets.values("Set 10", schema);
        QVERIFY(bad.values.isEmpty());
        QCOMPARE(bad.skipped, (QStringList {"diameter", "grips", "removed_parameter"}));
    }

    void membersOfOtherJsonTypes()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("main.json");
        QVERIFY(TestFiles::write(path,
            "{\"parameterSets\": {\"s\": {\"width\": 12, \"flag\": true, \"size\": [10, "
            "20.5], \"bits\": [1, false], \"label\": \"x\", \"tolvan\": {\"pinned\": true}, "
            "\"gone\": null}, \"not a set\": 3}}"));
        const ParameterSets sets = ParameterSets::read(path);
        QCOMPARE(sets.sets,
            (QMap<QString, QMap<QString, QString>> {{"s",
                {{"width", "12"}, {"flag", "true"}, {"size", "[10,20.5]"}, {"bits", "[1,0]"},
                    {"label", "x"}}}}));
    }

    void badFiles()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("main.json");
        QCOMPARE(ParameterSets::read(path), ParameterSets::empty());
        QVERIFY(TestFiles::write(path, "{\"fileFormatVersion\": \"1\"}"));
        QVERIFY(ParameterSets::read(path).isEmpty());
        for (const QByteArray &bytes : {QByteArray("[1]"), QByteArray("{\"parameterSets\": {")}) {
            QVERIFY(TestFiles::write(path, bytes));
            try {
                ParameterSets::read(path);
                QFAIL("a file that is not a JSON object was read");
            } catch (const ParameterSets::Failure &failure) {
                QCOMPARE(failure.message(),
                    QStringLiteral("main.json is not a parameter-set file. Fix it or move it "
                                   "out of the way, then reopen the model."));
            }
        }
    }

    void textToValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Parameter>("parameter");
        QTest::addColumn<std::optional<ParamValue>>("value");
        using Value = std::optional<ParamValue>;
        const Parameter number = parameterOf(ParamKind(ParamKind::Type::number));
        const Parameter toggle = parameterOf(ParamKind(ParamKind::Type::toggle));
        const Parameter vector = parameterOf(ParamKind(ParamKind::Type::vector));
        const Parameter colour = parameterOf(ParamKind(ParamKind::Type::color));
        const Parameter choice = parameterOf(ParamKind::choice(
            {{ParamValue::number(10), "ten"}, {ParamValue::number(20), "twenty"}}));
        const Parameter texts = parameterOf(ParamKind::choice(
            {{ParamValue::string("S"), "Small"}, {ParamValue::string("\"M\""), "Medium"}}));
        QTest::newRow("number with blanks") << " 12.5\n"
                                            << number << Value(ParamValue::number(12.5));
        QTest::newRow("number with exponent") << "1e3" << number << Value(ParamValue::number(1000));
        QTest::newRow("trailing letters") << "12abc" << number << Value();
        QTest::newRow("infinity") << "inf" << number << Value();
        QTest::newRow("1 is on") << "1" << toggle << Value(ParamValue::boolean(true));
        QTest::newRow("0 is off") << "0" << toggle << Value(ParamValue::boolean(false));
        QTest::newRow("True is no switch") << "True" << toggle << Value();
        QTest::newRow("choice by text") << "20" << choice << Value(ParamValue::number(20));
        QTest::newRow("choice quoted") << "\"20\"" << choice << Value(ParamValue::number(20));
        QTest::newRow("choice unlisted") << "30" << choice << Value();
        QTest::newRow("open quote loses the last character")
            << "\"S!" << texts << Value(ParamValue::string("S"));
        QTest::newRow("option written with quotes")
            << "\"M\"" << texts << Value(ParamValue::string("\"M\""));
        QTest::newRow("colour checked") << "#12345" << colour << Value();
        QTest::newRow("vector as JSON")
            << "[1, 2, 3]" << vector << Value(ParamValue::vector({1, 2, 3}));
        QTest::newRow("vector without brackets")
            << "1, 2, 3" << vector << Value(ParamValue::vector({1, 2, 3}));
        QTest::newRow("one number") << "5" << vector << Value(ParamValue::vector({5}));
        QTest::newRow("empty vector") << "[]" << vector << Value();
        QTest::newRow("vector with a word") << "[1, x]" << vector << Value();
        QTest::newRow("JSON vector with a text") << "[1, \"2\"]" << vector << Value();
    }

    void textToValue()
    {
        QFETCH(QString, text);
        QFETCH(Parameter, parameter);
        QFETCH(std::optional<ParamValue>, value);
        QCOMPARE(ParameterSets::value(text, parameter), value);
    }

    // Saved presets read back unchanged, and the real OpenSCAD reads the file we wrote.
    void savedPresetsReadBackAndOpenScadReadsThem()
    {
        QTemporaryDir folder;
        const QString script = folder.filePath("knob.scad");
        QFile::copy(fixture("knob.scad"), script);
        const QString path = ParameterSets::url(script);
        const ScriptSchema schema = knob();
        const Preset big {"Big \"one\"", "for the amplifier", true,
            {{"diameter", ParamValue::number(62.5)}, {"grips", ParamValue::number(18)},
                {"knurled", ParamValue::boolean(true)},
                {"label", ParamValue::string("say \"hi\" \\")},
                {"size", ParamValue::vector({1, 2.5, 3})}, {"style", ParamValue::string("flat")}}};
        const Preset plain {"plain", std::nullopt, false, {{"shaft", ParamValue::number(3.5)}}};
        PresetFile::save(big, path, schema, created);
        PresetFile::save(plain, path, schema, created);
        QCOMPARE(PresetFile::read(path, schema), (QList<Preset> {big, plain}));

        const QJsonObject top = QJsonDocument::fromJson(TestFiles::read(path)).object();
        QCOMPARE(top.value("fileFormatVersion").toString(), QStringLiteral("1"));
        QCOMPARE(top.value("parameterSets")["plain"]["tolvan"].toObject(),
            (QJsonObject {{"pinned", false}, {"created", "2025-01-31T14:05:09Z"}}));

        const QString openscad = QStandardPaths::findExecutable("openscad");
        QVERIFY2(!openscad.isEmpty(), "openscad is needed for this test");
        QFile scriptFile(script);
        QVERIFY(scriptFile.open(QIODevice::Append));
        scriptFile.write("echo(diameter, grips, style, label, knurled, size, shaft);\n");
        scriptFile.close();
        QProcess process;
        process.start(openscad,
            {"-p", path, "-P", big.name, "-o", folder.filePath("out.echo"), "--export-format",
                "echo", script});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(TestFiles::read(folder.filePath("out.echo")),
            QByteArray("ECHO: 62.5, 18, \"flat\", \"say \"hi\" \\\", true, [1, 2.5, 3], 6\n"));
    }

    void savingReplacesOneSetAndKeepsTheRest()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("knob.json");
        QVERIFY(TestFiles::write(path,
            "{\"fileFormatVersion\": \"2\", \"other tool\": [1], \"parameterSets\": {"
            "\"Mine\": {\"diameter\": \"40\", \"grips\": \"6\", \"old_name\": \"1\", "
            "\"tolvan\": {\"note\": \"old\", \"pinned\": true, \"extra\": 1}}, "
            "\"Theirs\": {\"diameter\": \"50\"}}}"));
        const ScriptSchema schema = knob();
        PresetFile::save(
            {"Mine", "", false, {{"grips", ParamValue::number(24)}}}, path, schema, created);
        const QJsonObject top = QJsonDocument::fromJson(TestFiles::read(path)).object();
        QCOMPARE(top.value("fileFormatVersion").toString(), QStringLiteral("2"));
        QCOMPARE(top.value("other tool").toArray().size(), 1);
        QCOMPARE(
            top.value("parameterSets")["Theirs"].toObject(), (QJsonObject {{"diameter", "50"}}));
        QCOMPARE(top.value("parameterSets")["Mine"].toObject(),
            (QJsonObject {{"grips", "24"}, {"old_name", "1"},
                {"tolvan", QJsonObject {{"pinned", false}, {"created", "2025-01-31T14:05:09Z"}}}}));
    }

    // A file that is not JSON is neither read as empty nor replaced by a save.
    void notJsonIsNeverOverwritten()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("knob.json");
        const QByteArray broken = "{\"parameterSets\": {\"Mine\": {\"grips\": \"6\",}}";
        QVERIFY(TestFiles::write(path, broken));
        QVERIFY_THROWS_EXCEPTION(ParameterSets::Failure, PresetFile::read(path, knob()));
        QVERIFY_THROWS_EXCEPTION(ParameterSets::Failure,
            PresetFile::save({"New", {}, false, {}}, path, knob(), created));
        QCOMPARE(TestFiles::read(path), broken);
    }

    void presetOrderAndExtras()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("knob.json");
        QVERIFY(TestFiles::write(path,
            "{\"parameterSets\": {\"C 10\": {}, \"B\": {\"diameter\": \"x\"}, \"a\": "
            "{\"tolvan\": {\"note\": 3, \"pinned\": \"yes\"}}, \"C 9\": {}, \"bad\": 1}}"));
        const QList<Preset> presets = PresetFile::read(path, knob());
        QStringList names;
        for (const Preset &preset : presets) {
            names.append(preset.name);
            QVERIFY(!preset.note);
            QVERIFY(!preset.pinned);
            QVERIFY(preset.values.isEmpty());
        }
        QCOMPARE(names, (QStringList {"a", "B", "C 9", "C 10"}));
    }

    void changedApplyAndMatch()
    {
        const ScriptSchema schema = knob();
        const ParamValues defaults = schema.defaults();
        ParamValues current = defaults;
        current.insert("grips", ParamValue::number(24));
        current.insert("stray", ParamValue::number(1));
        QCOMPARE(Preset::changed(current, defaults),
            (ParamValues {{"grips", ParamValue::number(24)}, {"stray", ParamValue::number(1)}}));
        QCOMPARE(Preset::changed(current, {}), current);

        const Preset preset {
            "p", {}, false, {{"grips", ParamValue::number(24)}, {"gone", ParamValue::number(2)}}};
        ParamValues expected = defaults;
        expected.insert("grips", ParamValue::number(24));
        QCOMPARE(Preset::apply(preset, current, schema), expected);
        QCOMPARE(Preset::apply(preset, {}, schema), expected);
        QVERIFY(preset.matches(current, schema));
        current.insert("shaft", ParamValue::number(7));
        QVERIFY(!preset.matches(current, schema));
    }
};

TOLVAN_TEST_MAIN(ParameterSetsTest)
#include "tst_parametersets.moc"
