#include "TolvanTest.h"

#include "WexaCore/Providers/ProviderError.h"
#include "WexaCore/Providers/Wire.h"
#include "WexaCore/Providers/WireBodies.h"
#include "WexaCore/Providers/WireGeminiSchema.h"

#include "WexaCore/Support/Json.h"

#include <QJsonArray>

namespace {

QJsonObject parsed(const char *json)
{
    return *Json::parseObject(QByteArray(json));
}

ChatTurn assistantCalling(int count, std::optional<QString> firstSignature = std::nullopt)
{
    ChatTurn turn {ChatTurn::Role::assistant, QString(), {}, {}, {}, {}};
    for (int i = 0; i < count; ++i) {
        turn.calls.append({QStringLiteral("c%1").arg(i), QStringLiteral("tool%1").arg(i),
            i == 0 ? QStringLiteral("plain words") : QStringLiteral("{\"n\":1}"),
            i == 0 ? firstSignature : std::nullopt});
    }
    return turn;
}

} // namespace

class WireTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void urls_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("stream");
        QTest::addColumn<QString>("url");
        QTest::newRow("openai keeps its version")
            << "openai"
            << "https://api.openai.com/v1" << true << "https://api.openai.com/v1/chat/completions";
        QTest::newRow("deepseek has no path")
            << "deepseek"
            << "https://api.deepseek.com" << true << "https://api.deepseek.com/chat/completions";
        QTest::newRow("anthropic")
            << "anthropic"
            << "https://api.anthropic.com/v1/" << true << "https://api.anthropic.com/v1/messages";
        QTest::newRow("gemini streams with sse")
            << "gemini"
            << "https://g.example/v1beta?x=1" << true
            << "https://g.example/v1beta/models/gemini-2.5-pro:streamGenerateContent?alt=sse";
        QTest::newRow("gemini without streaming")
            << "gemini"
            << "https://g.example/v1beta" << false
            << "https://g.example/v1beta/models/gemini-2.5-pro:generateContent";
    }

    void urls()
    {
        QFETCH(QString, provider);
        QFETCH(QString, base);
        QFETCH(bool, stream);
        QFETCH(QString, url);
        QCOMPARE(Wire::url(*Provider::fromId(provider), QUrl(base),
                     QStringLiteral("gemini-2.5-pro"), stream)
                     .toString(),
            url);
    }

    void headersCarryTheKeyOnly()
    {
        QCOMPARE(Wire::headers(Provider::ollama, QString()),
            (Wire::Headers {{"Content-Type", "application/json"}}));
        QCOMPARE(Wire::headers(Provider::gemini, QStringLiteral("g")),
            (Wire::Headers {{"Content-Type", "application/json"}, {"x-goog-api-key", "g"}}));
        QCOMPARE(Wire::headers(Provider::anthropic, QStringLiteral("a")),
            (Wire::Headers {{"Content-Type", "application/json"}, {"x-api-key", "a"},
                {"anthropic-version", "2023-06-01"}}));
        QVERIFY_THROWS_EXCEPTION(ProviderError, Wire::headers(Provider::deepseek, QString()));
        QVERIFY_THROWS_EXCEPTION(
            ProviderError, Wire::url(Provider::apple, QUrl(), QString(), true));
    }

    void emptyAndSystemTurns()
    {
        QCOMPARE(WireBodies::openAI(QStringLiteral("m"), {}, {}, true).value("messages").toArray(),
            QJsonArray {parsed("{\"role\":\"user\",\"content\":\"Hello\"}")});
        QCOMPARE(WireBodies::anthropic(QStringLiteral("m"), {}, {}, true, 10)
                     .value("messages")
                     .toArray(),
            QJsonArray());
        QCOMPARE(WireBodies::gemini({}, {}).value("contents").toArray(), QJsonArray());
        const QList<ChatTurn> turns {ChatTurn::system("A"), ChatTurn::user("u"),
            ChatTurn::system("B"), ChatTurn::system("C")};
        QCOMPARE(WireBodies::anthropic(QStringLiteral("m"), turns, {}, true, std::nullopt)
                     .value("system")
                     .toString(),
            QStringLiteral("A\n\nB\n\nC"));
        QCOMPARE(WireBodies::gemini(turns, {}).value("systemInstruction").toObject(),
            parsed("{\"parts\":[{\"text\":\"A\\n\\nB\\n\\nC\"}]}"));
        QCOMPARE(WireBodies::openAI(QStringLiteral("m"), turns, {}, false)
                     .value("messages")
                     .toArray()
                     .size(),
            4);
        QVERIFY(
            !WireBodies::gemini({ChatTurn::system(QString())}, {}).contains("systemInstruction"));
    }

    void callsAndResults()
    {
        const ChatTurn assistant = assistantCalling(3);
        const QList<ChatTurn> turns {ChatTurn::user("go"), assistant,
            ChatTurn::answer("r0", assistant.calls[0]), ChatTurn::answer("r1", assistant.calls[1]),
            ChatTurn::answer("r2", assistant.calls[2])};
        const QJsonArray openAI
            = WireBodies::openAI("m", turns, {}, true).value("messages").toArray();
        QCOMPARE(openAI.size(), 5);
        QCOMPARE(openAI[1].toObject().value("content").toString(), QString());
        QCOMPARE(openAI[1]
                     .toObject()
                     .value("tool_calls")
                     .toArray()[0]
                     .toObject()
                     .value("function")
                     .toObject()
                     .value("arguments")
                     .toString(),
            QStringLiteral("plain words"));

        // The results of one reply's calls travel together in one message.
        const QJsonArray anthropic
            = WireBodies::anthropic("m", turns, {}, true, 1).value("messages").toArray();
        QCOMPARE(anthropic.size(), 3);
        QCOMPARE(anthropic[1]
                     .toObject()
                     .value("content")
                     .toArray()[0]
                     .toObject()
                     .value("input")
                     .toObject(),
            QJsonObject());
        QCOMPARE(anthropic[2].toObject().value("content").toArray().size(), 3);
        const QJsonArray gemini = WireBodies::gemini(turns, {}).value("contents").toArray();
        QCOMPARE(gemini.size(), 3);
        const QJsonArray calls = gemini[1].toObject().value("parts").toArray();
        QCOMPARE(calls[0].toObject().value("thoughtSignature").toString(),
            QStringLiteral("skip_thought_signature_validator"));
        QVERIFY(!calls[1].toObject().contains("thoughtSignature"));
        QCOMPARE(gemini[2].toObject().value("parts").toArray()[2].toObject(),
            parsed("{\"functionResponse\":{\"id\":\"c2\",\"name\":\"tool2\",\"response\":{"
                   "\"result\":\"r2\"}}}"));
        const QJsonArray signedCalls
            = WireBodies::gemini({assistantCalling(2, QStringLiteral("sig"))}, {})
                  .value("contents")
                  .toArray()[0]
                  .toObject()
                  .value("parts")
                  .toArray();
        QCOMPARE(
            signedCalls[0].toObject().value("thoughtSignature").toString(), QStringLiteral("sig"));
        QVERIFY(!signedCalls[1].toObject().contains("thoughtSignature"));
    }

    void picturesWithoutWords()
    {
        ChatTurn picture = ChatTurn::user(QString());
        picture.image = ToolImage {"image/png", "AAAA", "/x.png"};
        QCOMPARE(WireBodies::anthropic("m", {picture}, {}, true, 1)
                     .value("messages")
                     .toArray()[0]
                     .toObject()
                     .value("content")
                     .toArray(),
            QJsonArray {parsed("{\"type\":\"image\",\"source\":{\"type\":\"base64\",\"media_type\":"
                               "\"image/png\",\"data\":\"AAAA\"}}")});
        QCOMPARE(WireBodies::openAI("m", {picture}, {}, true)
                     .value("messages")
                     .toArray()[0]
                     .toObject()
                     .value("content")
                     .toArray()[1]
                     .toObject()
                     .value("image_url")
                     .toObject()
                     .value("url"),
            QStringLiteral("data:image/png;base64,AAAA"));
        QCOMPARE(WireBodies::gemini({picture}, {})
                     .value("contents")
                     .toArray()[0]
                     .toObject()
                     .value("parts")
                     .toArray(),
            (QJsonArray {parsed("{\"text\":\"\"}"),
                parsed("{\"inline_data\":{\"mime_type\":\"image/png\",\"data\":\"AAAA\"}}")}));
    }

    void geminiSchemas_data()
    {
        QTest::addColumn<QByteArray>("schema");
        QTest::addColumn<QByteArray>("gemini");
        QTest::newRow("unknown keys and non-schema properties go")
            << QByteArray("{\"type\":\"object\",\"additionalProperties\":{\"type\":\"array\"},"
                          "\"properties\":"
                          "{\"a\":{\"type\":\"string\",\"const\":\"x\"},\"b\":5}}")
            << QByteArray("{\"type\":\"object\",\"properties\":{\"a\":{\"type\":\"string\"}}}");
        QTest::newRow("a type list becomes nullable")
            << QByteArray("{\"type\":[\"null\",\"integer\"]}")
            << QByteArray("{\"type\":\"integer\",\"nullable\":true}");
        QTest::newRow("enums only of text")
            << QByteArray("{\"type\":\"object\",\"properties\":{\"n\":{\"type\":\"integer\","
                          "\"enum\":[1,2]},"
                          "\"s\":{\"type\":\"string\",\"enum\":[\"a\"]}}}")
            << QByteArray("{\"type\":\"object\",\"properties\":{\"n\":{\"type\":\"integer\"},"
                          "\"s\":{\"type\":\"string\",\"enum\":[\"a\"]}}}");
        QTest::newRow("required names need a property")
            << QByteArray(
                   "{\"type\":\"object\",\"required\":[\"a\",\"ghost\"],\"properties\":{\"a\":{}}}")
            << QByteArray("{\"type\":\"object\",\"required\":[\"a\"],\"properties\":{\"a\":{}}}");
        QTest::newRow("items and anyOf recurse")
            << QByteArray("{\"type\":\"array\",\"items\":{\"anyOf\":[{\"type\":\"string\",\"$id\":"
                          "\"x\"}]}}")
            << QByteArray("{\"type\":\"array\",\"items\":{\"anyOf\":[{\"type\":\"string\"}]}}");
    }

    void geminiSchemas()
    {
        QFETCH(QByteArray, schema);
        QFETCH(QByteArray, gemini);
        QCOMPARE(WireGeminiSchema::reduced(*Json::parseObject(schema)), *Json::parseObject(gemini));
    }

    void fallbackOutput_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("tokens");
        QTest::newRow("haiku 3") << "Claude-3-HAIKU-20240307" << 4096;
        QTest::newRow("haiku 3.5") << "claude-3-5-haiku-latest" << 8192;
        QTest::newRow("sonnet 4.5") << "claude-sonnet-4-5" << 64000;
    }

    void fallbackOutput()
    {
        QFETCH(QString, model);
        QFETCH(int, tokens);
        QCOMPARE(WireBodies::fallbackOutput(model), tokens);
        QCOMPARE(
            WireBodies::anthropic(model, {}, {}, true, std::nullopt).value("max_tokens").toInt(),
            tokens);
    }
};

TOLVAN_TEST_MAIN(WireTest)
#include "tst_wire.moc"
