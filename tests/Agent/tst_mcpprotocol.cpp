#include "WexaCore/Agent/McpProtocol.h"

#include "AgentFixture.h"
#include "TolvanTest.h"

#include "WexaCore/Agent/ToolCatalogue.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

ToolCaller client()
{
    return {ToolCaller::Kind::mcpClient};
}

// The reply as text, or "(no reply)".
QString replyTo(const QByteArray &body, AgentHost *host)
{
    const std::optional<QByteArray> reply
        = QCoro::waitFor(McpProtocol::respond(body, host, QStringLiteral("1.2.3"), client()));
    return reply ? QString::fromUtf8(*reply) : QStringLiteral("(no reply)");
}

QJsonObject replyObject(const QByteArray &body, AgentHost *host)
{
    return QJsonDocument::fromJson(replyTo(body, host).toUtf8()).object();
}

QByteArray callBody(const QString &name, const QJsonObject &arguments = {})
{
    return QJsonDocument(
        QJsonObject {{u"jsonrpc"_s, u"2.0"_s}, {u"id"_s, 4}, {u"method"_s, u"tools/call"_s},
            {u"params"_s, QJsonObject {{u"name"_s, name}, {u"arguments"_s, arguments}}}})
        .toJson(QJsonDocument::Compact);
}

const QString notJsonRpc
    = uR"({"error":{"code":-32700,"message":"That is not JSON-RPC. Send one JSON object."},"id":null,"jsonrpc":"2.0"})"_s;
const QString needsName
    = uR"({"error":{"code":-32602,"message":"tools/call needs a name."},"id":1,"jsonrpc":"2.0"})"_s;

} // namespace

class McpProtocolTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reply");
        QTest::newRow("not JSON") << QByteArray("{\"id\":") << notJsonRpc;
        QTest::newRow("a batch") << QByteArray(R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])")
                                 << notJsonRpc;
        QTest::newRow("a bare string") << QByteArray(R"("ping")") << notJsonRpc;
        QTest::newRow("no method")
            << QByteArray(R"({"jsonrpc":"2.0","id":7})")
            << uR"({"error":{"code":-32600,"message":"No method."},"id":7,"jsonrpc":"2.0"})"_s;
        QTest::newRow("a number for the method")
            << QByteArray(R"({"jsonrpc":"2.0","id":7,"method":5})")
            << uR"({"error":{"code":-32600,"message":"No method."},"id":7,"jsonrpc":"2.0"})"_s;
        QTest::newRow("unknown notification")
            << QByteArray(R"({"jsonrpc":"2.0","method":"foo"})") << u"(no reply)"_s;
        QTest::newRow("unknown method")
            << QByteArray(R"({"jsonrpc":"2.0","id":"a","method":"foo"})")
            << uR"({"error":{"code":-32601,"message":"No method foo. This server answers initialize, ping, tools/list and tools/call."},"id":"a","jsonrpc":"2.0"})"_s;
        QTest::newRow("a null id is an id")
            << QByteArray(R"({"jsonrpc":"2.0","id":null,"method":"Ping"})")
            << uR"({"error":{"code":-32601,"message":"No method Ping. This server answers initialize, ping, tools/list and tools/call."},"id":null,"jsonrpc":"2.0"})"_s;
        QTest::newRow("initialized with an id")
            << QByteArray(R"({"jsonrpc":"2.0","id":3,"method":"notifications/initialized"})")
            << u"(no reply)"_s;
        QTest::newRow("cancelled")
            << QByteArray(R"({"method":"notifications/cancelled","params":{}})") << u"(no reply)"_s;
        QTest::newRow("ping") << QByteArray(R"({"jsonrpc":"2.0","id":2,"method":"ping"})")
                              << uR"({"id":2,"jsonrpc":"2.0","result":{}})"_s;
        QTest::newRow("ping without an id") << QByteArray(R"({"jsonrpc":"2.0","method":"ping"})")
                                            << uR"({"id":null,"jsonrpc":"2.0","result":{}})"_s;
        QTest::newRow("initialize asking another version")
            << QByteArray(
                   R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2024-11-05","capabilities":{},"clientInfo":{"name":"c","version":"9"}}})")
            << uR"({"id":0,"jsonrpc":"2.0","result":{"capabilities":{"tools":{"listChanged":false}},"protocolVersion":"2025-06-18","serverInfo":{"name":"Tolvan","version":"1.2.3"}}})"_s;
        QTest::newRow("call without params")
            << QByteArray(R"({"id":1,"method":"tools/call"})") << needsName;
        QTest::newRow("call with params an array")
            << QByteArray(R"({"id":1,"method":"tools/call","params":["status"]})") << needsName;
        QTest::newRow("call with a number for the name")
            << QByteArray(R"({"id":1,"method":"tools/call","params":{"name":3}})") << needsName;
    }
    void replies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, reply);
        AgentFixture::World world;
        QCOMPARE(replyTo(body, world.host.get()), reply);
        // None of these reaches a tool.
        QCOMPARE(world.host->calls, QStringList());
    }

    void toolsListIsTheCatalogue()
    {
        AgentFixture::World world;
        const QJsonObject reply = replyObject(
            R"({"jsonrpc":"2.0","id":"l","method":"tools/list","params":{"cursor":"x"}})",
            world.host.get());
        QCOMPARE(reply.value(u"id"_s), QJsonValue(u"l"_s));
        const QJsonObject result = reply.value(u"result"_s).toObject();
        QCOMPARE(result.keys(), QStringList {u"tools"_s});
        QCOMPARE(result.value(u"tools"_s).toArray(), AgentTools::definitions());
        QCOMPARE(result.value(u"tools"_s).toArray().size(), 28);
    }

    // Each call's content is what the one call path answers, text first and the picture second;
    // a failure is a result with isError, never a JSON-RPC error.
    void toolsCallAnswersThroughTheCallPath()
    {
        AgentFixture::World world;
        AgentHost *host = world.host.get();

        const QJsonObject listed = replyObject(callBody(u"list_models"_s), host);
        const QJsonObject listedResult = listed.value(u"result"_s).toObject();
        QCOMPARE(listedResult.value(u"isError"_s), QJsonValue(false));
        const QJsonArray listedContent = listedResult.value(u"content"_s).toArray();
        QCOMPARE(listedContent.size(), 1);
        QCOMPARE(listedContent[0].toObject().value(u"type"_s), QJsonValue(u"text"_s));
        const QString listedText = listedContent[0].toObject().value(u"text"_s).toString();
        QVERIFY2(listedText.contains(world.box), qPrintable(listedText));
        // "/" goes out unescaped, so the raw reply holds the path as it is.
        QVERIFY(replyTo(callBody(u"list_models"_s), host).contains(world.box));

        const QJsonObject failed = replyObject(callBody(u"build"_s), host);
        QCOMPARE(failed.value(u"error"_s), QJsonValue(QJsonValue::Undefined));
        QCOMPARE(failed.value(u"result"_s).toObject(),
            (QJsonObject {{u"content"_s,
                              QJsonArray {QJsonObject {{u"type"_s, u"text"_s},
                                  {u"text"_s, u"No model is open. Call load_model first."_s}}}},
                {u"isError"_s, true}}));

        const QJsonObject unknown = replyObject(callBody(u"no_such_tool"_s), host);
        QCOMPARE(unknown.value(u"result"_s).toObject().value(u"isError"_s), QJsonValue(true));

        world.host->open = world.box;
        world.host->built = QList<double> {20, 20, 10};
        auto direct = AgentTools::callWithImage(u"screenshot"_s, {}, host, client());
        const ToolAnswer expected = QCoro::waitFor(std::move(direct));
        QVERIFY(expected.image);
        const QJsonObject pictured = replyObject(callBody(u"screenshot"_s), host);
        const QJsonObject picturedResult = pictured.value(u"result"_s).toObject();
        QCOMPARE(picturedResult.value(u"isError"_s), QJsonValue(false));
        QCOMPARE(picturedResult.value(u"content"_s).toArray(),
            (QJsonArray {QJsonObject {{u"type"_s, u"text"_s}, {u"text"_s, expected.text}},
                QJsonObject {{u"type"_s, u"image"_s}, {u"data"_s, expected.image->base64},
                    {u"mimeType"_s, expected.image->mimeType}}}));
    }

    void argumentsNotAnObjectAreNone()
    {
        AgentFixture::World world;
        const QJsonObject reply = replyObject(
            R"({"id":9,"method":"tools/call","params":{"name":"load_model","arguments":[1]}})",
            world.host.get());
        QCOMPARE(reply.value(u"result"_s)
                     .toObject()
                     .value(u"content"_s)
                     .toArray()[0]
                     .toObject()
                     .value(u"text"_s),
            QJsonValue(u"path is required."_s));
    }

    void encodedSortedAndCompact()
    {
        QCOMPARE(
            McpProtocol::reply(5,
                QJsonObject {{u"b"_s, u"a/b"_s}, {u"a"_s, QJsonObject {{u"z"_s, 1}, {u"y"_s, 2}}}}),
            QByteArray(R"({"id":5,"jsonrpc":"2.0","result":{"a":{"y":2,"z":1},"b":"a/b"}})"));
        QCOMPARE(McpProtocol::error(u"x"_s, -1, u"m"_s),
            QByteArray(R"({"error":{"code":-1,"message":"m"},"id":"x","jsonrpc":"2.0"})"));
    }
};

TOLVAN_TEST_MAIN(McpProtocolTest)
#include "tst_mcpprotocol.moc"
