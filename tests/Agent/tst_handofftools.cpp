#include "AgentFixture.h"

#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Support/Json.h"

#include "Providers/FakeProvider.h"
#include "WexaCore/Agent/ToolResults.h"
#include "WexaCore/Providers/HttpFetch.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTest>

using namespace AgentFixture;

namespace {

// A fetch that sends the prepared request to the loopback server instead.
WebSearch::Fetch towards(QString base)
{
    auto session = std::make_shared<QNetworkAccessManager>();
    return [session, base](QNetworkRequest request, QByteArray body) {
        QUrl url(base);
        url.setPath(request.url().path());
        request.setUrl(url);
        return HttpFetch::post(session, std::move(request), std::move(body));
    };
}

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(TOLVAN_FIXTURES "/Agent/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// A result page of ten hits in the result page's markup.
QByteArray tenResults()
{
    QByteArray page = "<html><body><div id=\"links\" class=\"results\">\n";
    for (int index = 1; index <= 10; ++index) {
        const QByteArray n = QByteArray::number(index);
        page += "<div class=\"result results_links web-result \"><h2 class=\"result__title\">"
                "<a rel=\"nofollow\" class=\"result__a\" href=\"https://example.org/"
            + n + "\">Result " + n + "</a></h2><a class=\"result__snippet\" href=\"x\">Snippet " + n
            + "</a></div>\n";
    }
    return page + "</div></body></html>";
}

} // namespace

// Export, the slicer, shell commands and web search, against the fake host; searches go to a
// loopback server serving saved result pages.
class HandOffToolsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handOffTools_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("calls");

        QTest::newRow("export_model as stl by default") << "built"
                                                        << "export_model"
                                                        << "{}"
                                                        << R"({"file":"$STORE/exports/part.stl"})"
                                                        << "" << QStringList {"export stl"};
        QTest::newRow("export_model as 3mf") << "built"
                                             << "export_model"
                                             << R"({"format":"3mf"})"
                                             << R"({"file":"$STORE/exports/part.3mf"})"
                                             << "" << QStringList {"export 3mf"};
        QTest::newRow("export_model with a format that is no text")
            << "built"
            << "export_model"
            << R"({"format":3})"
            << R"({"file":"$STORE/exports/part.stl"})"
            << "" << QStringList {"export stl"};
        QTest::newRow("export_model as obj") << "built"
                                             << "export_model"
                                             << R"({"format":"obj"})"
                                             << ""
                                             << "format is stl or 3mf, not obj." << QStringList {};
        QTest::newRow("export_model in upper case")
            << "built"
            << "export_model"
            << R"({"format":"STL"})"
            << ""
            << "format is stl or 3mf, not STL." << QStringList {};
        QTest::newRow("export_model before a build")
            << ""
            << "export_model"
            << "{}"
            << ""
            << "Nothing is built yet. Call build first." << QStringList {"export stl"};
        QTest::newRow("send_to_slicer")
            << "built"
            << "send_to_slicer"
            << "{}"
            << R"({"file":"$STORE/exports/part.3mf","printer":"Original Prusa MK4","slicer":"PrusaSlicer"})"
            << "" << QStringList {"export 3mf", "sendToSlicer"};
        QTest::newRow("run_command in the open project")
            << "built"
            << "run_command"
            << R"({"command":"ls -la"})"
            << R"({"folder":"$LIB/Box","output":"exit 0\nls -la\n"})"
            << "" << QStringList {"runCommand ls -la in $LIB/Box"};
        QTest::newRow("run_command in a project folder given")
            << ""
            << "run_command"
            << R"({"command":"ls","folder":"$LIB/Box/src/.."})"
            << R"({"folder":"$LIB/Box","output":"exit 0\nls\n"})"
            << "" << QStringList {"runCommand ls in $LIB/Box"};
        QTest::newRow("run_command the user refuses")
            << "built refuse"
            << "run_command"
            << R"({"command":"rm -rf build"})"
            << ""
            << "The user did not allow that command."
            << QStringList {"runCommand rm -rf build in $LIB/Box"};
        QTest::newRow("run_command without a command") << "built"
                                                       << "run_command"
                                                       << R"({"command":""})"
                                                       << ""
                                                       << "command is required." << QStringList {};
        QTest::newRow("run_command without a project")
            << ""
            << "run_command"
            << R"({"command":"ls"})"
            << ""
            << "No project is open. Open a model, or pass folder." << QStringList {};
        QTest::newRow("run_command in a file") << ""
                                               << "run_command"
                                               << R"({"command":"ls","folder":"$BOX"})"
                                               << ""
                                               << "$BOX is not a folder." << QStringList {};
        QTest::newRow("run_command in the home folder")
            << "built"
            << "run_command"
            << R"({"command":"ls","folder":"~"})"
            << ""
            << "$HOME is not in a project of the library. Pass a project folder of a model from "
               "list_models, or open a model."
            << QStringList {};
        QTest::newRow("web_search switched off reads no argument")
            << ""
            << "web_search"
            << "{}"
            << ""
            << "Web search is off. Turn on “Let an agent search the web” in Settings, External "
               "MCP, and ask again."
            << QStringList {};
        QTest::newRow("web_search without a query") << "search"
                                                    << "web_search"
                                                    << R"({"count":3})"
                                                    << ""
                                                    << "query is required." << QStringList {};
        QTest::newRow("web_search of blanks is the search's refusal")
            << "search"
            << "web_search"
            << R"({"query":"   "})"
            << ""
            << "The search query is empty." << QStringList {};
    }

    void handOffTools()
    {
        QFETCH(QString, setup);
        QFETCH(QString, tool);
        QFETCH(QString, arguments);
        QFETCH(QString, result);
        QFETCH(QString, error);
        QFETCH(QStringList, calls);

        World world;
        const auto expand = [&world](QString text) {
            return world.expand(text).replace(QStringLiteral("$HOME"), QDir::homePath());
        };
        if (setup.contains(QStringLiteral("built"))) {
            world.open(world.box);
            world.host->built = QList<double> {20, 20, 10};
        }
        world.host->commandsAllowed = !setup.contains(QStringLiteral("refuse"));
        world.host->searchEnabled = setup.contains(QStringLiteral("search"));

        const Outcome outcome = world.call(tool, arguments);
        QCOMPARE(outcome.error, expand(error));
        QCOMPARE(outcome.text, expand(result));
        QStringList expectedCalls;
        for (const QString &call : calls)
            expectedCalls << expand(call);
        QCOMPARE(world.host->calls, expectedCalls);
    }

    void searches_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("hits");
        QTest::newRow("five when omitted") << "" << 5;
        QTest::newRow("one for zero") << R"(,"count":0)" << 1;
        QTest::newRow("eight for twenty") << R"(,"count":20)" << 8;
        QTest::newRow("the whole part of a fraction") << R"(,"count":2.7)" << 2;
        QTest::newRow("five for a text") << R"(,"count":"2")" << 5;
    }

    void searches()
    {
        QFETCH(QString, count);
        QFETCH(int, hits);

        FakeProvider server;
        server.route = [](const FakeProvider::Request &) {
            return FakeProvider::Answer {200, "text/html", {}, tenResults()};
        };
        World world;
        world.host->searchEnabled = true;
        world.host->fetch = towards(server.base({}));
        const Outcome outcome = world.call(QStringLiteral("web_search"),
            QStringLiteral(R"({"query":"PETG shrinkage")") + count + QLatin1Char('}'));
        QCOMPARE(outcome.error, QString());
        QJsonArray results;
        for (int index = 1; index <= hits; ++index) {
            results.append(QJsonObject {{"title", QStringLiteral("Result %1").arg(index)},
                {"url", QStringLiteral("https://example.org/%1").arg(index)},
                {"snippet", QStringLiteral("Snippet %1").arg(index)}});
        }
        QCOMPARE(outcome.text,
            AgentTools::json(QJsonObject {
                {"query", "PETG shrinkage"}, {"engine", "DuckDuckGo"}, {"results", results}}));
        QCOMPARE(server.requests.size(), 1);
    }

    void searchWithoutResults()
    {
        FakeProvider server;
        const QByteArray page = fixture(QStringLiteral("duck-no-results.html"));
        server.route = [page](const FakeProvider::Request &) {
            return FakeProvider::Answer {200, "text/html", {}, page};
        };
        World world;
        world.host->searchEnabled = true;
        world.host->fetch = towards(server.base({}));
        QCOMPARE(
            world.call(QStringLiteral("web_search"), QStringLiteral(R"({"query":"zzxq"})")).error,
            QStringLiteral("DuckDuckGo returned no results for \"zzxq\". Try other words."));
    }
};

TOLVAN_TEST_MAIN(HandOffToolsTest)
#include "tst_handofftools.moc"
