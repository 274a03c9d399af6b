// The official MCP TypeScript SDK client drives a headless window model over its own MCP server,
// with the real openscad: it opens a model, sets a parameter, builds and exports a 3MF that
// lib3mf reads at the size the parameter asks for; a client without the token gets nothing.

#include "StudioFixture.h"
#include "TolvanTest.h"

#include "App/Studio/Studio.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>

using namespace Qt::StringLiterals;
using StudioTest::Home;

namespace {

// The text of a tool call's answer, and whether it failed.
QString answer(const QJsonObject &report, const QString &call)
{
    const QJsonObject result = report.value(call).toObject();
    return result.value(u"content"_s).toArray().at(0).toObject().value(u"text"_s).toString();
}

bool failed(const QJsonObject &report, const QString &call)
{
    return report.value(call).toObject().value(u"isError"_s).toBool(true);
}

// A loopback port nothing listens on now.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

class StudioMcpTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sdkClientBuildsAndExportsThroughTheWindow()
    {
        const QString clientFolder = QStringLiteral(TOLVAN_SOURCE_DIR "/tests/Agent/mcp-client");
        QVERIFY2(QDir(clientFolder + u"/node_modules/@modelcontextprotocol/sdk"_s).exists(),
            "The MCP SDK is not installed: run make deps.");
        const QString node = QStandardPaths::findExecutable(u"node"_s);
        QVERIFY2(!node.isEmpty(), "node is not on PATH.");

        Home home;
        home.skipSamples();
        const QString script = home.project(u"Box"_s, StudioTest::boxScript());
        home.defaults().setStringList(u"imported"_s, {script});
        auto studio = home.start();
        QVERIFY(StudioTest::started(*studio));
        studio->services().setMcpPort(freePort());
        studio->services().setMcpEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(studio->mcp().running(), 10000);

        // The client runs while this thread serves the window: wait without blocking it.
        QProcess client;
        client.setWorkingDirectory(clientFolder);
        client.start(node,
            {clientFolder + u"/studio.mjs"_s,
                u"http://127.0.0.1:%1/mcp"_s.arg(studio->mcp().port()), studio->mcp().token(),
                script});
        QVERIFY(QTest::qWaitFor([&] { return client.state() == QProcess::NotRunning; },
            StudioTest::buildWaitMs + 30000));
        QVERIFY2(client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0,
            client.readAllStandardError().constData());
        const QByteArray output = client.readAllStandardOutput();
        const QJsonObject report = QJsonDocument::fromJson(output).object();
        QVERIFY2(!report.isEmpty(), output.constData());

        for (const QString &call : {u"load"_s, u"set"_s, u"build"_s, u"export"_s})
            QVERIFY2(!failed(report, call), qPrintable(call + u": "_s + answer(report, call)));
        // What the agent did is what the window shows.
        QVERIFY(studio->scriptModel().script());
        QVERIFY(Studio::same(*studio->scriptModel().script(), script));
        QCOMPARE(
            studio->parameters().values().value(u"width"_s).asNumber(), std::optional<double>(30));
        const QJsonObject built
            = QJsonDocument::fromJson(answer(report, u"build"_s).toUtf8()).object();
        // The live preview of the new value may have kept this very build already; the build
        // then restores it and answers while its mesh loads.
        const QString status = built.value(u"status"_s).toString();
        QVERIFY2(status == u"done"_s || status == u"loading"_s, qPrintable(status));

        const QString file = QJsonDocument::fromJson(answer(report, u"export"_s).toUtf8())
                                 .object()
                                 .value(u"file"_s)
                                 .toString();
        QVERIFY2(file.endsWith(u".3mf"_s) && QFileInfo::exists(file), qPrintable(file));
        QProcess lib3mf;
        lib3mf.start(QStringLiteral(TOLVAN_LIB3MF_CHECK), {file, u"sizes"_s});
        QVERIFY(lib3mf.waitForFinished(60000));
        const QStringList lines
            = QString::fromUtf8(lib3mf.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines, (QStringList {u"warnings 0"_s, u"size 30.000 10.000 5.000"_s}));

        // Without the token the server answers 401 before any tool runs: the model stays open.
        const QString stranger = report.value(u"withoutToken"_s).toString();
        QVERIFY2(stranger.contains(u"401"_s), qPrintable(stranger));
        QVERIFY(studio->scriptModel().script());
    }
};

TOLVAN_TEST_MAIN(StudioMcpTest)
#include "tst_studiomcp.moc"
