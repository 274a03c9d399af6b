#include "TolvanTest.h"

#include "WexaCore/Agent/ToolCatalogue.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

// The official MCP TypeScript SDK client, as outside agent programs use it, against our server
// over the fake host: it initializes over streamable HTTP with the token, lists the tools, calls
// one, and is refused with a wrong token.
class McpInteropTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sdkClientDrivesTheServer()
    {
        const QString clientFolder = QStringLiteral(TOLVAN_SOURCE_DIR "/tests/Agent/mcp-client");
        QVERIFY2(QDir(clientFolder + u"/node_modules/@modelcontextprotocol/sdk"_s).exists(),
            "The MCP SDK is not installed: run make deps.");
        const QString node = QStandardPaths::findExecutable(u"node"_s);
        QVERIFY2(!node.isEmpty(), "node is not on PATH.");

        QProcess server;
        server.start(QStringLiteral(TOLVAN_MCP_TEST_SERVER), {});
        QVERIFY2(server.waitForStarted(10000), qPrintable(server.errorString()));
        while (!server.canReadLine() && server.waitForReadyRead(20000)) { }
        const QStringList ready = QString::fromUtf8(server.readLine()).trimmed().split(u' ');
        QVERIFY2(ready.size() == 2, qPrintable(QString::fromUtf8(server.readAllStandardError())));
        const QString url = u"http://127.0.0.1:%1/mcp"_s.arg(ready[0]);

        QProcess client;
        client.setWorkingDirectory(clientFolder);
        client.start(
            node, {clientFolder + u"/client.mjs"_s, url, ready[1], u"list_models"_s, u"{}"_s});
        QVERIFY2(client.waitForFinished(60000), "The SDK client did not finish.");
        const QByteArray errors = client.readAllStandardError();
        QVERIFY2(client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0,
            errors.constData());
        const QByteArray output = client.readAllStandardOutput();
        server.closeWriteChannel();
        QVERIFY2(server.waitForFinished(10000), "The test server did not end.");
        QCOMPARE(server.exitCode(), 0);

        const QJsonObject report = QJsonDocument::fromJson(output).object();
        QVERIFY2(!report.isEmpty(), output.constData());
        QCOMPARE(report.value(u"server"_s).toObject(),
            (QJsonObject {{u"name"_s, u"Tolvan"_s}, {u"version"_s, u"0.1-interop"_s}}));
        QCOMPARE(report.value(u"capabilities"_s).toObject(),
            (QJsonObject {{u"tools"_s, QJsonObject {{u"listChanged"_s, false}}}}));
        QStringList names;
        for (const QJsonValue &name : report.value(u"tools"_s).toArray())
            names.append(name.toString());
        QCOMPARE(names.size(), 28);
        QCOMPARE(names, AgentTools::names());
        QCOMPARE(report.value(u"schemasAreObjects"_s), QJsonValue(true));

        const QJsonObject call = report.value(u"call"_s).toObject();
        QCOMPARE(call.value(u"isError"_s), QJsonValue(false));
        const QJsonArray content = call.value(u"content"_s).toArray();
        QCOMPARE(content.size(), 1);
        QCOMPARE(content[0].toObject().value(u"type"_s), QJsonValue(u"text"_s));
        const QString text = content[0].toObject().value(u"text"_s).toString();
        QVERIFY2(text.contains(u"/library/Box/src/main.scad"_s), qPrintable(text));

        QCOMPARE(report.value(u"failingCall"_s).toObject().value(u"isError"_s), QJsonValue(true));
        const QString wrongToken = report.value(u"wrongToken"_s).toString();
        QVERIFY2(wrongToken.contains(u"401"_s), qPrintable(wrongToken));
    }
};

TOLVAN_TEST_MAIN(McpInteropTest)
#include "tst_mcpinterop.moc"
