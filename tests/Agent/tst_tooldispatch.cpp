#include "AgentFixture.h"

#include "TestErrors.h"
#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Agent/ToolCatalogue.h"
#include "WexaCore/Agent/ToolResults.h"
#include "WexaCore/Agent/ToolSandbox.h"

#include <QDir>
#include <QTest>
#include <QTimeZone>

using namespace AgentFixture;

Q_DECLARE_METATYPE(ParamValue)
Q_DECLARE_METATYPE(ToolCaller::Kind)

namespace {

// A host with only what every host must offer, whose open project is locked.
class LockedBasicHost : public BasicHost
{
public:
    using BasicHost::BasicHost;
    bool openProjectLocked() const override { return true; }
};

Outcome callOn(AgentHost &host, const QString &name, const QString &arguments)
{
    const Settled<QString> settled = QCoro::waitFor(
        settle(AgentTools::call(name, AgentTools::arguments(arguments), &host, {})));
    return {settled.value.value_or(QString()), settled.error};
}

} // namespace

// The frame every tool shares: dispatch by name, reading arguments, parameter values, the
// project folder, results, and what a host that offers only the required operations answers.
class ToolDispatchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unknownNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("another case") << "List_models";
        QTest::newRow("empty") << "";
        QTest::newRow("a name of another program") << "bash";
    }

    void unknownNames()
    {
        QFETCH(QString, name);
        World world;
        QCOMPARE(world.call(name, QStringLiteral("{}")).error,
            QStringLiteral("No tool called ") + name + QStringLiteral(". Tools: ")
                + AgentTools::names().join(QStringLiteral(", ")));
    }

    void everyCatalogueNameIsDispatched()
    {
        QStringList missing;
        for (const QString &name : AgentTools::names()) {
            World world;
            if (world.call(name, QStringLiteral("{}"))
                    .error.startsWith(QStringLiteral("No tool called")))
                missing << name;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

    void argumentText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QJsonObject>("arguments");
        QTest::newRow("an object") << R"({"path":"a"})" << QJsonObject {{"path", "a"}};
        QTest::newRow("an array") << "[1]" << QJsonObject {};
        QTest::newRow("no JSON") << "path=a" << QJsonObject {};
        QTest::newRow("empty") << "" << QJsonObject {};
    }

    void argumentText()
    {
        QFETCH(QString, text);
        QFETCH(QJsonObject, arguments);
        QCOMPARE(AgentTools::arguments(text), arguments);
    }

    void requiredTexts_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("error");
        QTest::newRow("absent") << "{}"
                                << "path is required.";
        QTest::newRow("a number") << R"({"path":3})"
                                  << "path is required.";
        QTest::newRow("null") << R"({"path":null})"
                              << "path is required.";
        QTest::newRow("empty") << R"({"path":""})"
                               << "path is required.";
        QTest::newRow("one space passes")
            << R"({"path":" "})"
            << "  is not in the library. Call list first and use one of those paths.";
    }

    void requiredTexts()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, error);
        World world;
        QCOMPARE(world.call(QStringLiteral("inspect_model"), arguments).error, error);
    }

    void paramValues_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<ParamValue>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("a number") << "2.5" << ParamValue::number(2.5) << "";
        QTest::newRow("a boolean") << "false" << ParamValue::boolean(false) << "";
        QTest::newRow("the text 12") << R"("12")" << ParamValue::number(12) << "";
        QTest::newRow("the text -0.5") << R"("-0.5")" << ParamValue::number(-0.5) << "";
        QTest::newRow("the text 1e3") << R"("1e3")" << ParamValue::number(1000) << "";
        QTest::newRow("the text true") << R"("true")" << ParamValue::boolean(true) << "";
        QTest::newRow("the text True") << R"("True")" << ParamValue::string("True") << "";
        QTest::newRow("the text inf") << R"("inf")" << ParamValue::string("inf") << "";
        QTest::newRow("other text") << R"("oak")" << ParamValue::string("oak") << "";
        QTest::newRow("a vector") << "[1,2,3]" << ParamValue::vector({1, 2, 3}) << "";
        QTest::newRow("booleans in a vector") << "[true,false]" << ParamValue::vector({1, 0}) << "";
        QTest::newRow("an empty vector") << "[]" << ParamValue::vector({}) << "";
        QTest::newRow("a text in a vector")
            << R"([1,"2"])" << ParamValue() << "A vector needs numbers only.";
        QTest::newRow("null") << "null" << ParamValue()
                              << "That value is not a number, boolean, string or array of numbers.";
        QTest::newRow("an object")
            << "{}" << ParamValue()
            << "That value is not a number, boolean, string or array of numbers.";
    }

    void paramValues()
    {
        QFETCH(QString, json);
        QFETCH(ParamValue, value);
        QFETCH(QString, error);
        const QJsonValue parsed
            = AgentTools::arguments(QStringLiteral(R"({"v":)") + json + QLatin1Char('}'))
                  .value(QStringLiteral("v"));
        std::optional<ParamValue> read;
        QCOMPARE(TestErrors::failureOf([&] { read = AgentTools::paramValue(parsed); }),
            error.isEmpty() ? QStringLiteral("(nothing was thrown)") : error);
        if (error.isEmpty())
            QCOMPARE(*read, value);
    }

    void counts_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("count");
        QTest::newRow("absent") << "{}" << qint64(20);
        QTest::newRow("zero") << R"({"n":0})" << qint64(1);
        QTest::newRow("negative") << R"({"n":-3})" << qint64(1);
        QTest::newRow("above") << R"({"n":250})" << qint64(100);
        QTest::newRow("a fraction") << R"({"n":7.9})" << qint64(7);
        QTest::newRow("a text") << R"({"n":"5"})" << qint64(20);
        QTest::newRow("huge") << R"({"n":1e300})" << qint64(100);
    }

    void counts()
    {
        QFETCH(QString, json);
        QFETCH(qint64, count);
        QCOMPARE(
            AgentTools::count(AgentTools::arguments(json), QStringLiteral("n"), 20, 1, 100), count);
    }

    void flags_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("on");
        QTest::newRow("true") << R"({"apply":true})" << true;
        QTest::newRow("false") << R"({"apply":false})" << false;
        QTest::newRow("absent") << "{}" << false;
        QTest::newRow("a text") << R"({"apply":"true"})" << false;
        QTest::newRow("an object") << R"({"apply":{}})" << false;
    }

    void flags()
    {
        QFETCH(QString, json);
        QFETCH(bool, on);
        QCOMPARE(AgentTools::flag(AgentTools::arguments(json), QStringLiteral("apply")), on);
    }

    void results()
    {
        QCOMPARE(AgentTools::json(QJsonObject {{"zeta", "/a/b"}, {"alpha", QJsonValue::Null},
                     {"mid", QJsonObject {{"b", 1.5}, {"a", true}}}}),
            QStringLiteral(R"({"alpha":null,"mid":{"a":true,"b":1.5},"zeta":"/a/b"})"));
        QCOMPARE(AgentTools::json(QJsonArray {}), QStringLiteral("[]"));
        QCOMPARE(AgentTools::iso(QDateTime(QDate(2026, 3, 5), QTime(15, 7, 9), QTimeZone(3600))),
            QStringLiteral("2026-03-05T14:07:09Z"));
        QCOMPARE(
            AgentTools::fileStamp(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9), QTimeZone::utc())),
            QStringLiteral("2026-03-05T14-07-09Z"));
    }

    void projectFolders()
    {
        World world;
        const QString home = QDir::homePath() + QStringLiteral("/Documents/Tolvan/Box");
        TestFiles::write(home + QStringLiteral("/src/main.scad"), boxScript);
        world.host->imported.append(home + QStringLiteral("/src/main.scad"));
        QCOMPARE(AgentTools::projectRoot(AgentTools::arguments(QStringLiteral(
                                             R"({"folder":"~/Documents/Tolvan/Box"})")),
                     *world.host),
            home);
        QCOMPARE(TestErrors::failureOf([&] {
            AgentTools::projectRoot(
                AgentTools::arguments(QStringLiteral(R"({"folder":"~/Documents"})")), *world.host);
        }),
            QDir::homePath()
                + QStringLiteral("/Documents is not in a project of the library. Pass a project "
                                 "folder of a model from list_models, or open a model."));
        QCOMPARE(AgentTools::inside(home, QStringLiteral(".")), home);
        QCOMPARE(AgentTools::inside(home, QStringLiteral("src/main.scad")),
            home + QStringLiteral("/src/main.scad"));
        QCOMPARE(AgentTools::inside(home, home + QStringLiteral("/docs/x.md")),
            home + QStringLiteral("/docs/x.md"));
        for (const QString &outside : {QStringLiteral("../x"), QStringLiteral("src/../../x"),
                 QStringLiteral("/tmp/x"), home + QStringLiteral("-other/x")})
            QCOMPARE(TestErrors::failureOf([&] { AgentTools::inside(home, outside); }),
                outside + QStringLiteral(" is outside ") + home
                    + QStringLiteral(". The file tools stay in the project."));
    }

    // What a host gets that implements only the operations every host must.
    void requiredOnlyHost_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("error");
        QTest::newRow("batch_build") << "batch_build"
                                     << R"({"values":{"width":[1,2]}})"
                                     << "This window cannot run a batch.";
        QTest::newRow("paint_report") << "paint_report"
                                      << "{}"
                                      << "This window cannot paint.";
        QTest::newRow("paint") << "paint"
                               << R"({"colour":"ff0000","scope":"all"})"
                               << "This window cannot paint.";
        QTest::newRow("erase_paint") << "erase_paint"
                                     << "{}"
                                     << "This window cannot paint.";
        QTest::newRow("create_project is not locked") << "create_project"
                                                      << R"({"name":"Lamp"})"
                                                      << "folder is required.";
    }

    void requiredOnlyHost()
    {
        QFETCH(QString, tool);
        QFETCH(QString, arguments);
        QFETCH(QString, error);
        World world;
        BasicHost host(world.lib, world.store);
        host.imported = world.host->imported;
        QCoro::waitFor(host.load(world.box));
        QCOMPARE(callOn(host, tool, arguments).error, error);
        QCOMPARE(host.projectBrief(), QString());
        QVERIFY(!host.openProjectLocked());
    }

    void requiredOnlyHostWrites()
    {
        World world;
        BasicHost host(world.lib, world.store);
        host.imported = world.host->imported;
        QCoro::waitFor(host.load(world.box));
        const QString arguments
            = world.expand(QStringLiteral(R"({"path":"NOTES.md","text":"n\n","apply":true})"));
        QCOMPARE(callOn(host, QStringLiteral("write_file"), arguments).error, QString());
        QCOMPARE(TestFiles::read(world.lib + QStringLiteral("/Box/NOTES.md")), "n\n");
        // Nor can it ask about a script that is not open and whose own switch is off.
        QCOMPARE(
            callOn(host, QStringLiteral("replace_model"),
                world.expand(QStringLiteral(R"({"path":"$LOOSE","text":"x;\n","apply":true})")))
                .error,
            QStringLiteral("loose.scad is read only. Open it with load_model and ask the user to "
                           "allow editing, then try again."));
        QCOMPARE(TestFiles::read(world.loose), looseScript);

        // A host that cannot ask refuses every file of its locked project.
        LockedBasicHost locked(world.lib, world.store);
        locked.imported = world.host->imported;
        QCoro::waitFor(locked.load(world.box));
        QCOMPARE(callOn(locked, QStringLiteral("write_file"),
                     QStringLiteral(R"({"path":"NOTES.md","text":"m\n","apply":true})"))
                     .error,
            QStringLiteral("NOTES.md is in the open project, which is read only. Ask the user to "
                           "allow editing, then try again."));
        QCOMPARE(TestFiles::read(world.lib + QStringLiteral("/Box/NOTES.md")), "n\n");
        QCOMPARE(callOn(locked, QStringLiteral("create_project"), QStringLiteral("{}")).error,
            QStringLiteral("The open project is read only, so I did not open another one. Stop, "
                           "tell the user the project is locked, and ask the user whether to "
                           "unlock it and work there, or to create a new project."));
    }

    // The tools that ask the user hand the host the caller they were called for.
    void askingToolsPassTheCaller_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<ToolCaller::Kind>("kind");
        const QString command = QStringLiteral(R"({"command":"ls"})");
        const QString write = QStringLiteral(R"({"path":"README.md","text":"new\n","apply":true})");
        QTest::newRow("a command for the chat")
            << "run_command" << command << ToolCaller::Kind::chat;
        QTest::newRow("a command for a client")
            << "run_command" << command << ToolCaller::Kind::mcpClient;
        QTest::newRow("a write for the chat") << "write_file" << write << ToolCaller::Kind::chat;
        QTest::newRow("a write for a client")
            << "write_file" << write << ToolCaller::Kind::mcpClient;
        // The loose script has no values file, so its own switch keeps it read only.
        const QString replace
            = QStringLiteral(R"({"path":"$LOOSE","text":"cube(3);\n","apply":true})");
        QTest::newRow("a model rewrite for the chat")
            << "replace_model" << replace << ToolCaller::Kind::chat;
        QTest::newRow("a model rewrite for a client")
            << "replace_model" << replace << ToolCaller::Kind::mcpClient;
    }

    void askingToolsPassTheCaller()
    {
        QFETCH(QString, tool);
        QFETCH(QString, arguments);
        QFETCH(ToolCaller::Kind, kind);
        World world;
        world.open(world.box);
        world.host->locked = true;
        const Outcome outcome = world.call(tool, arguments, ToolCaller {kind});
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        QCOMPARE(world.host->askers, QList<ToolCaller::Kind> {kind});
    }
};

TOLVAN_TEST_MAIN(ToolDispatchTest)
#include "tst_tooldispatch.moc"
