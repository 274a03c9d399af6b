#include "TolvanTest.h"

#include "WexaCore/Providers/ChatChoices.h"
#include "WexaCore/Providers/ChatTurn.h"
#include "WexaCore/Providers/ProviderError.h"
#include "WexaCore/Providers/ToolCapable.h"

class ProviderTypesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void idsAreExact()
    {
        QCOMPARE(Provider::fromId(QStringLiteral("openai")), Provider(Provider::openai));
        QCOMPARE(Provider::fromId(QStringLiteral("OpenAI")), std::nullopt);
        QCOMPARE(Provider::shapeFromName(QStringLiteral("openai")), std::nullopt);
        QCOMPARE(Provider::shapeFromName(QStringLiteral("openAI")), Provider::Shape::openAI);
        QCOMPARE(Provider(Provider::openrouter).toJson(), QJsonValue(QStringLiteral("openrouter")));
        QCOMPARE(Provider::fromJson(QStringLiteral("mistral")), std::nullopt);
        const Provider apple = Provider::apple;
        QVERIFY(apple.baseURL().isEmpty() && !apple.modelsPath() && apple.modelsQuery().isEmpty());
        QCOMPARE(Provider::allCases().front(), Provider(Provider::apple));
    }

    void errorSentences_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("sentence");
        const QString long1000(1000, QLatin1Char('m'));
        const QString exactly400(400, QLatin1Char('e'));
        QTest::newRow("no key") << 0 << QString()
                                << "No key stored for OpenRouter. Add one in Settings, Providers.";
        QTest::newRow("bad address never cut")
            << 1 << long1000 << "\"" + long1000 + "\" is not an address I can use.";
        QTest::newRow("http cut to 400")
            << 2 << long1000 << "The provider answered 503. " + long1000.left(400);
        QTest::newRow("http of exactly 400")
            << 2 << exactly400 << "The provider answered 503. " + exactly400;
        QTest::newRow("http without message")
            << 2 << QString() << "The provider answered 503. No message.";
        QTest::newRow("in stream cut to 400")
            << 3 << long1000 << "The provider stopped with an error: " + long1000.left(400);
        QTest::newRow("stopped") << 4 << "MAX_TOKENS"
                                 << "The model stopped before answering (MAX_TOKENS).";
        QTest::newRow("empty answer") << 5 << QString() << "The provider answered with nothing.";
        QTest::newRow("cut off with a reason")
            << 6 << "max_tokens"
            << "The reply was cut off in a tool call (max_tokens), so the call was not run.";
        QTest::newRow("cut off by the end")
            << 6 << QString() << "The reply was cut off in a tool call, so the call was not run.";
        QTest::newRow("second reader")
            << 7 << QString()
            << "Cannot read the reply twice at once. Another reader is waiting for its next part.";
        QTest::newRow("closed") << 8 << QString()
                                << "Cannot read the rest of the reply. It was closed before it "
                                   "ended.";
        QTest::newRow("too long") << 9 << "it passed 1000000 characters"
                                  << "The reply was too long to read: it passed 1000000 "
                                     "characters. It was stopped there.";
        QTest::newRow("unfinished")
            << 10 << QString()
            << "The reply was cut off before the provider finished it, so it may be incomplete.";
    }

    void errorSentences()
    {
        QFETCH(int, kind);
        QFETCH(QString, detail);
        QFETCH(QString, sentence);
        const ProviderError errors[] = {ProviderError::noKey(Provider::openrouter),
            ProviderError::badURL(detail), ProviderError::http(503, detail),
            ProviderError::inStream(detail), ProviderError::stopped(detail),
            ProviderError::emptyAnswer(), ProviderError::cutOff(detail),
            ProviderError::secondReader(), ProviderError::closed(), ProviderError::tooLong(detail),
            ProviderError::unfinished()};
        QCOMPARE(errors[kind].message(), sentence);
        QCOMPARE(QString::fromUtf8(errors[kind].what()), sentence);
        for (const ProviderError &other : errors)
            QCOMPARE(other == errors[kind], other.kind() == errors[kind].kind());
    }

    void turnsRoundTrip()
    {
        const ToolCall call {
            QStringLiteral("c1"), QStringLiteral("build"), QStringLiteral("{}"), std::nullopt};
        ChatTurn withImage = ChatTurn::user(QStringLiteral("look"));
        withImage.image = ToolImage {"image/jpeg", "AAAA", "/p.jpg"};
        const QList<ChatTurn> turns {ChatTurn::system(QStringLiteral("s")), withImage,
            ChatTurn {ChatTurn::Role::assistant, QString(), {call}, {}, {}, {}},
            ChatTurn::answer(QString(), call)};
        for (const ChatTurn &turn : turns)
            QCOMPARE(ChatTurn::fromJson(turn.toJson()), turn);
        QCOMPARE(turns[3].callID, QStringLiteral("c1"));
        QCOMPARE(turns[3].name, QStringLiteral("build"));
        QVERIFY(!(turns[1] == ChatTurn::user(QStringLiteral("look"))));
        QJsonObject badRole = turns[0].toJson();
        badRole.insert("role", "developer");
        QCOMPARE(ChatTurn::fromJson(badRole), std::nullopt);
        QCOMPARE(
            ToolCall::fromJson(QJsonObject {{"id", "c1"}, {"name", "build"}, {"arguments", "{}"}}),
            call);
    }

    void toolCapableNames_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QStringList>("models");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("anthropic any case") << "anthropic" << QStringList {"Claude-3-5-Sonnet"}
                                            << QStringList {"Claude-3-5-Sonnet"};
        QTest::newRow("openai families")
            << "openai"
            << QStringList {"gpt-4o", "gpt-4o-audio-preview", "gpt-4o-realtime-preview",
                   "gpt-image-1", "o3-mini", "text-embedding-3-large", "gpt-4-turbo",
                   "chatgpt-4o-latest"}
            << QStringList {"gpt-4o", "o3-mini"};
        QTest::newRow("gemini words before generations")
            << "gemini"
            << QStringList {"gemini-2.5-flash-preview-tts", "gemini-2.0-flash-live-001",
                   "gemini-2.5-flash-image", "gemini-2.5-pro", "gemini-2.0-flash", "gemini-1.5-pro",
                   "gemini-3-pro-preview"}
            << QStringList {"gemini-2.5-pro", "gemini-2.0-flash", "gemini-3-pro-preview"};
        QTest::newRow("gemini old generations kept alone")
            << "gemini" << QStringList {"gemini-1.5-pro", "gemini-2.0-flash"}
            << QStringList {"gemini-1.5-pro", "gemini-2.0-flash"};
        QTest::newRow("openrouter without tools")
            << "openrouter" << QStringList {"anthropic/claude-x"} << QStringList();
    }

    void toolCapableNames()
    {
        QFETCH(QString, provider);
        QFETCH(QStringList, models);
        QFETCH(QStringList, kept);
        QCOMPARE(ToolCapable::filter(models, *Provider::fromId(provider), {}), kept);
    }

    void chatChoiceGroups()
    {
        const QHash<Provider, ModelCatalog> catalogs {
            {Provider::ollama, {{"model-10", "model-9"}, {"model-10", "model-9"}}},
            {Provider::gemini, {{"gemini-2.5-pro"}, {}}},
            {Provider::anthropic, {{"claude-sonnet-4-5"}, {}}},
            {Provider::apple, {{"on-device"}, {}}}, {Provider::openai, {{"dall-e-3"}, {}}}};
        const QSet<Provider> configured {Provider::apple, Provider::ollama, Provider::anthropic,
            Provider::gemini, Provider::openai, Provider::grok};
        const QList<ChatChoice> groups = ChatChoices::groups(catalogs, configured);
        QCOMPARE(groups,
            (QList<ChatChoice> {{Provider::anthropic, {"claude-sonnet-4-5"}},
                {Provider::gemini, {"gemini-2.5-pro"}},
                {Provider::ollama, {"model-9", "model-10"}}}));
    }
};

TOLVAN_TEST_MAIN(ProviderTypesTest)
#include "tst_providertypes.moc"
