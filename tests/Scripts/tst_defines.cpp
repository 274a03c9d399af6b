#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Scripts/DefineError.h"
#include "WexaCore/Scripts/Defines.h"
#include "WexaCore/Scripts/ScadParser.h"
#include "WexaCore/Scripts/ScriptSchema.h"

#include <QProcess>

#include <limits>

namespace {

const double infinity = std::numeric_limits<double>::infinity();

Parameter parameter(const QString &name, const ParamKind &kind)
{
    return Parameter {name, QStringLiteral("Parameters"), {}, kind, ParamValue::number(0)};
}

ParamKind of(ParamKind::Type type)
{
    return ParamKind(type);
}

ParamKind numberChoice()
{
    return ParamKind::choice({{ParamValue::number(1), "One"}, {ParamValue::number(2), "Two"},
        {ParamValue::number(3), "Three"}});
}

// Runs the real OpenSCAD over a script that echoes its parameter, with the given define.
QString echoOf(const QString &script, const QString &define)
{
    const QString openscad = QStandardPaths::findExecutable(QStringLiteral("openscad"));
    if (openscad.isEmpty())
        return QStringLiteral("openscad is not installed");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("echo.scad"));
    if (!TestFiles::write(path, script.toUtf8()))
        return QStringLiteral("cannot write the script");
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.start(openscad,
        {QStringLiteral("-o"), folder.filePath(QStringLiteral("out.echo")),
            QStringLiteral("--export-format"), QStringLiteral("echo"), QStringLiteral("-D"), define,
            path});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("openscad failed: ")
            + QString::fromUtf8(process.readAllStandardError());
    QFile echo(folder.filePath(QStringLiteral("out.echo")));
    if (!echo.open(QIODevice::ReadOnly))
        return QStringLiteral("no echo file");
    return QString::fromUtf8(echo.readAll());
}

} // namespace

class DefinesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void check_data()
    {
        QTest::addColumn<Parameter>("parameter");
        QTest::addColumn<ParamValue>("value");
        QTest::addColumn<QString>("refusal");
        const auto slider = parameter("width", ParamKind::slider(10, 20, 1));
        const auto colour = parameter("tint", of(ParamKind::Type::color));
        QTest::newRow("slider range not enforced") << slider << ParamValue::number(40) << "";
        QTest::newRow("text for a slider")
            << slider << ParamValue::string("40") << "width: wrong kind of value.";
        QTest::newRow("infinite for a slider")
            << slider << ParamValue::number(infinity) << "width: expected a finite number.";
        QTest::newRow("choice refuses another number")
            << parameter("count", numberChoice()) << ParamValue::number(4)
            << "count: 4 is not one of the listed options.";
        QTest::newRow("choice refuses another case")
            << parameter("count", numberChoice()) << ParamValue::string("2")
            << "count: 2 is not one of the listed options.";
        QTest::newRow("choice takes 2.0 for 2")
            << parameter("count", numberChoice()) << ParamValue::number(2.0) << "";
        const Parameter unlisted {
            "count", QStringLiteral("Parameters"), {}, numberChoice(), ParamValue::number(10)};
        QTest::newRow("choice takes its own default, though not listed")
            << unlisted << ParamValue::number(10) << "";
        QTest::newRow("choice refuses another unlisted value")
            << unlisted << ParamValue::number(5) << "count: 5 is not one of the listed options.";
        QTest::newRow("number for a toggle") << parameter("on", of(ParamKind::Type::toggle))
                                             << ParamValue::number(1) << "on: wrong kind of value.";
        QTest::newRow("empty vector")
            << parameter("size", of(ParamKind::Type::vector)) << ParamValue::vector({})
            << "size: expected a list of finite numbers.";
        QTest::newRow("vector with infinity")
            << parameter("size", of(ParamKind::Type::vector)) << ParamValue::vector({1, infinity})
            << "size: expected a list of finite numbers.";
        QTest::newRow("six hex digits") << colour << ParamValue::string("#FF6600") << "";
        QTest::newRow("eight hex digits") << colour << ParamValue::string("#ff660080") << "";
        QTest::newRow("seven hex digits") << colour << ParamValue::string("#FF66001")
                                          << "tint: expected a hex colour like #FF6600.";
        QTest::newRow("no number sign") << colour << ParamValue::string("FF6600")
                                        << "tint: expected a hex colour like #FF6600.";
        QTest::newRow("trailing line break") << colour << ParamValue::string("#FF6600\n")
                                             << "tint: expected a hex colour like #FF6600.";
        QTest::newRow("number for a font") << parameter("face", of(ParamKind::Type::font))
                                           << ParamValue::number(3) << "face: wrong kind of value.";
    }

    void check()
    {
        QFETCH(Parameter, parameter);
        QFETCH(ParamValue, value);
        QFETCH(QString, refusal);
        QString said;
        try {
            Defines::check(parameter, value);
        } catch (const DefineError &error) {
            said = error.message();
        }
        QCOMPARE(said, refusal);
    }

    void makeSortsByNameAndStopsAtTheFirstMisfit()
    {
        ScriptSchema schema;
        schema.parameters = {parameter("width", of(ParamKind::Type::number)),
            parameter("Height", of(ParamKind::Type::number)),
            parameter("_x", of(ParamKind::Type::text))};
        QCOMPARE(Defines::make(schema,
                     {{"width", ParamValue::number(2.5)}, {"Height", ParamValue::number(10)},
                         {"_x", ParamValue::string("a\"b")}}),
            (QStringList {"Height=10", "_x=\"a\\\"b\"", "width=2.5"}));
        QVERIFY(Defines::make(schema, {}).isEmpty());
        try {
            Defines::make(
                schema, {{"width", ParamValue::string("x")}, {"depth", ParamValue::number(1)}});
            QFAIL("an unknown name was accepted");
        } catch (const DefineError &error) {
            QCOMPARE(error.message(), QStringLiteral("Unknown parameter depth."));
        }
    }

    // Each kind of value, made into a define from the schema the parser reads, is accepted by
    // the real OpenSCAD and echoed back as the very value.
    void openscadEchoesTheValue_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<ParamValue>("value");
        QTest::addColumn<QString>("echo");
        QTest::newRow("number") << "x = 1; // [0:100]" << ParamValue::number(-12.25)
                                << "ECHO: -12.25\n";
        QTest::newRow("whole number") << "x = 1;" << ParamValue::number(123456) << "ECHO: 123456\n";
        QTest::newRow("boolean") << "x = true;" << ParamValue::boolean(false) << "ECHO: false\n";
        QTest::newRow("vector") << "x = [1, 2];" << ParamValue::vector({10, -2.5, 0.125})
                                << "ECHO: [10, -2.5, 0.125]\n";
        QTest::newRow("text with quotes and backslashes")
            << "x = \"plain\";" << ParamValue::string("say \"hi\" \\ C:\\path\\")
            << "ECHO: \"say \"hi\" \\ C:\\path\\\"\n";
        QTest::newRow("text with line breaks and tabs")
            << "x = \"plain\";" << ParamValue::string("one\ntwo\tthree")
            << "ECHO: \"one\ntwo\tthree\"\n";
        QTest::newRow("text that tries to end its string")
            << "x = \"plain\";" << ParamValue::string("\"); echo(\"INJECTED\"); y = (\"")
            << "ECHO: \"\"); echo(\"INJECTED\"); y = (\"\"\n";
        QTest::newRow("text that escapes its own escape")
            << "x = \"plain\";" << ParamValue::string("\\\"; echo(1); //")
            << "ECHO: \"\\\"; echo(1); //\"\n";
        QTest::newRow("colour") << "x = \"#000000\"; // color" << ParamValue::string("#FF6600")
                                << "ECHO: \"#FF6600\"\n";
        QTest::newRow("choice's own default, not in its list")
            << "x = 10; // [5, 20, 40]" << ParamValue::number(10) << "ECHO: 10\n";
    }

    void openscadEchoesTheValue()
    {
        QFETCH(QString, header);
        QFETCH(ParamValue, value);
        QFETCH(QString, echo);
        const QString script = header + QStringLiteral("\necho(x);\necho(len(str(x)));\n");
        const ScriptSchema schema = ScadParser::parse(script);
        QCOMPARE(schema.parameters.size(), 1);
        const QStringList defines = Defines::make(schema, {{"x", value}});
        QCOMPARE(defines.size(), 1);
        // The second line counts the characters OpenSCAD holds, so a character that vanished
        // on the way (a line break, an escape) shows even where the echo looks alike.
        const QString shown = echo.mid(6, echo.size() - 7);
        const qsizetype length
            = value.kind() == ParamValue::Case::string ? shown.size() - 2 : shown.size();
        QCOMPARE(echoOf(script, defines.first()), echo + QStringLiteral("ECHO: %1\n").arg(length));
    }

    // A quoted option is the text between its quotes: "Regular" gives OpenSCAD the empty text.
    void aQuotedOptionDefinesItsText()
    {
        const QString script = QStringLiteral(
            "style = \"b\"; // [\"\":Regular, \"b\":Bold]\necho(style);\necho(len(style));\n");
        const ScriptSchema schema = ScadParser::parse(script);
        QCOMPARE(schema.parameters.size(), 1);
        const QList<ParamOption> options = schema.parameters.first().kind.options();
        QCOMPARE(options.size(), 2);
        QCOMPARE(options.first().label, QStringLiteral("Regular"));
        const QStringList defines = Defines::make(schema, {{"style", options.first().value}});
        QCOMPARE(defines.size(), 1);
        QCOMPARE(echoOf(script, defines.first()), QStringLiteral("ECHO: \"\"\nECHO: 0\n"));
    }
};

TOLVAN_TEST_MAIN(DefinesTest)
#include "tst_defines.moc"
