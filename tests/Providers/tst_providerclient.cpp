#include "TestFiles.h"
#include "TolvanTest.h"

#include "FakeProvider.h"
#include "Settled.h"

#include "WexaCore/Providers/EventLines.h"
#include "WexaCore/Providers/HttpFetch.h"
#include "WexaCore/Providers/OutputLimits.h"
#include "WexaCore/Providers/ProviderClient.h"
#include "WexaCore/Providers/ProviderError.h"
#include "WexaCore/Providers/ReplyStream.h"
#include "WexaCore/Providers/ToolCapable.h"
#include "WexaCore/Providers/TransportError.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QUuid>

#include <qcoro/qcorotask.h>

namespace {

const QByteArray goodKey = "sk-test-good-key-4242";
const QString wrongKey = QStringLiteral("sk-test-wrong-key-0001");

QByteArray fixture(const QString &name)
{
    return TestFiles::read(QStringLiteral(TOLVAN_FIXTURES "/Providers/") + name);
}

FakeProvider::Shape shapeOf(Provider provider)
{
    switch (provider.shape()) {
    case Provider::Shape::anthropic:
        return FakeProvider::Shape::anthropic;
    case Provider::Shape::gemini:
        return FakeProvider::Shape::gemini;
    default:
        return FakeProvider::Shape::openAI;
    }
}

QString basePath(Provider provider)
{
    return provider == Provider::gemini ? QStringLiteral("/v1beta") : QStringLiteral("/v1");
}

// A conversation that touches every rule the real APIs check: system turns, two calls in one
// reply answered by two tool turns, a picture sent without words, and a schema written in full
// JSON-schema form (type lists, numeric enums, extra keys, a required name with no property).
QList<ChatTurn> conversation()
{
    const ToolCall width {QStringLiteral("call_1"), QStringLiteral("set_parameter"),
        QStringLiteral("{\"name\":\"width\",\"value\":40}"), std::nullopt};
    const ToolCall build {
        QStringLiteral("call_2"), QStringLiteral("build"), QStringLiteral("{}"), std::nullopt};
    ChatTurn picture = ChatTurn::user(QString());
    picture.image = ToolImage {QStringLiteral("image/png"), QStringLiteral("iVBORw0KGgo="),
        QStringLiteral("/tmp/shot.png")};
    return {ChatTurn::system(QStringLiteral("You work the studio.")),
        ChatTurn::user(QStringLiteral("Make it 40 wide and build it.")),
        ChatTurn {ChatTurn::Role::assistant, QString(), {width, build}, {}, {}, {}},
        ChatTurn::answer(QStringLiteral("Set."), width),
        ChatTurn::answer(QStringLiteral("Built."), build), picture,
        ChatTurn::system(QStringLiteral("Keep answers short."))};
}

QList<ToolSpec> tools()
{
    const QString schema = QStringLiteral(
        "{\"type\":\"object\",\"additionalProperties\":false,\"required\":[\"name\",\"ghost\"],"
        "\"properties\":{\"name\":{\"type\":\"string\",\"enum\":[\"width\",\"depth\"]},"
        "\"value\":{\"type\":[\"number\",\"null\"]},\"unit\":{\"type\":\"integer\","
        "\"enum\":[1,10]},\"bad\":5}}");
    return {
        ToolSpec {QStringLiteral("set_parameter"), QStringLiteral("Set one parameter."), schema},
        ToolSpec {QStringLiteral("build"), QStringLiteral("Build the part."),
            QStringLiteral("{\"type\":\"object\",\"properties\":{}}")}};
}

struct Outcome
{
    QString text;
    QStringList calls;
    QString error;
};

QString describeCall(const ToolCall &call)
{
    // Where Gemini gives no id, the client makes an upper-case UUID for the call.
    const bool madeID = call.id.size() == 36 && call.id == call.id.toUpper()
        && !QUuid::fromString(call.id).isNull();
    QString text = (madeID ? QStringLiteral("*") : call.id) + QLatin1Char('|') + call.name
        + QLatin1Char('|') + call.arguments;
    if (call.signature)
        text += QLatin1Char('|') + *call.signature;
    return text;
}

QCoro::Task<Outcome> collect(std::unique_ptr<ReplyStream> stream)
{
    Outcome outcome;
    try {
        for (;;) {
            auto reading = stream->next();
            const std::optional<ChatEvent> event = co_await std::move(reading);
            if (!event)
                break;
            if (const QString *piece = event->textPiece())
                outcome.text += *piece;
            else
                outcome.calls.append(describeCall(*event->toolCall()));
        }
    } catch (const TolvanError &error) {
        outcome.error = error.message();
    }
    co_return outcome;
}

// What a reader left running beside the test has seen so far.
struct Reading
{
    QString text;
    QString error;
    bool over = false;
};

QCoro::Task<void> readInto(ReplyStream *stream, Reading *reading)
{
    try {
        for (;;) {
            auto next = stream->next();
            const std::optional<ChatEvent> event = co_await std::move(next);
            if (!event)
                break;
            if (const QString *piece = event->textPiece())
                reading->text += *piece;
        }
    } catch (const TolvanError &error) {
        reading->error = error.message();
    }
    reading->over = true;
}

// The fixture up to the line of the event that ends a reply, as a stream that then closes
// cleanly.
QByteArray unended(const QByteArray &body)
{
    for (const QByteArray &last : {QByteArray("event: message_stop"),
             QByteArray("\"finish_reason\":\""), QByteArray("\"finishReason\"")}) {
        const qsizetype at = body.indexOf(last);
        if (at >= 0)
            return body.left(body.lastIndexOf('\n', at) + 1);
    }
    return body;
}

// A reply of more characters than a reply may hold, in pieces of a thousand: the cap lets
// through exactly ProviderClient::maxReply of them.
QByteArray overlongReply()
{
    const QByteArray piece(1000, 'x');
    QByteArray body;
    for (qsizetype sent = 0; sent <= ProviderClient::maxReply; sent += piece.size())
        body += "data: {\"id\":\"chatcmpl-1\",\"object\":\"chat.completion.chunk\",\"choices\":"
                "[{\"index\":0,\"delta\":{\"content\":\""
            + piece + "\"},\"finish_reason\":null}]}\n\n";
    return body + "data: [DONE]\n\n";
}

// How a request failed on the network: the sentence and the kind, or no kind for an error of
// another type (or none at all).
struct NetworkFailure
{
    QString sentence;
    std::optional<TransportError::Kind> kind;
};

template <typename T> QCoro::Task<NetworkFailure> networkFailureOf(QCoro::Task<T> task)
{
    NetworkFailure failure;
    try {
        co_await std::move(task);
    } catch (const TransportError &error) {
        failure = {error.message(), error.kind()};
    } catch (const TolvanError &error) {
        failure.sentence = error.message();
    }
    co_return failure;
}

QCoro::Task<void> drain(std::unique_ptr<ReplyStream> stream)
{
    for (;;) {
        auto reading = stream->next();
        const std::optional<ChatEvent> event = co_await std::move(reading);
        if (!event)
            break;
    }
}

} // namespace

class ProviderClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void streams_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("error");

        const QString separators
            = QStringLiteral("Hello, wörld one\u2028two\u2029three\u0085four ✓ done");
        QTest::newRow("openai text in many chunks")
            << "openai"
            << "openai-text.sse" << separators << QStringList() << QString();
        QTest::newRow("grok speaks the same shape")
            << "grok"
            << "openai-text.sse" << separators << QStringList() << QString();
        QTest::newRow("openai calls split by index")
            << "openai"
            << "openai-tools.sse" << QString()
            << QStringList {"call_A|set_parameter|{\"name\":\"width\",\"value\":40}",
                   "call_B|build|{\"preview\":true}"}
            << QString();
        QTest::newRow("ollama calls that all say index 0")
            << "ollama"
            << "ollama-two-calls.sse"
            << "Setting it."
            << QStringList {"call_k2jw1p9d|set_parameter|{\"name\":\"width\",\"value\":40}",
                   "call_7tq0zmcb|build|{}"}
            << QString();
        QTest::newRow("ollama three calls at index 0 in one chunk")
            << "ollama"
            << "ollama-three-calls.sse" << QString()
            << QStringList {"call_a1b2c3d4|set_parameter|{\"name\":\"width\",\"value\":40}",
                   "call_e5f6g7h8|set_parameter|{\"name\":\"depth\",\"value\":20}",
                   "call_i9j0k1l2|build|{}"}
            << QString();
        QTest::newRow("openai stopped at the length limit")
            << "openai"
            << "openai-length.sse" << QString() << QStringList()
            << "The model stopped before answering (length).";
        QTest::newRow("anthropic text")
            << "anthropic"
            << "anthropic-text.sse"
            << "Grüß Gott, the part is 40 mm wide." << QStringList() << QString();
        QTest::newRow("anthropic text and two calls")
            << "anthropic"
            << "anthropic-tools.sse"
            << "Setting it."
            << QStringList {"toolu_01|set_parameter|{\"name\": \"width\", \"value\": 40}",
                   "toolu_02|build|{}"}
            << QString();
        QTest::newRow("anthropic index past the int range reads as 0")
            << "anthropic"
            << "anthropic-index-past-int.sse" << QString()
            << QStringList {"toolu_01|set_parameter|{\"name\": \"width\"}"} << QString();
        QTest::newRow("anthropic error event")
            << "anthropic"
            << "anthropic-error.sse"
            << "Partial" << QStringList() << "The provider stopped with an error: Overloaded";
        QTest::newRow("anthropic empty answer")
            << "anthropic"
            << "anthropic-empty.sse" << QString() << QStringList() << QString();
        QTest::newRow("gemini text") << "gemini"
                                     << "gemini-text.sse"
                                     << "Bonjour, ça va bien." << QStringList() << QString();
        QTest::newRow("gemini two calls in one reply")
            << "gemini"
            << "gemini-tools.sse"
            << "Two steps."
            << QStringList {"*|set_parameter|{\"name\":\"width\",\"value\":40}|c2lnLTE=",
                   "*|build|{}"}
            << QString();
        QTest::newRow("gemini calls keep the ids gemini gives them")
            << "gemini"
            << "gemini-tools-ids.sse" << QString()
            << QStringList {"fc-0w9s2k|set_parameter|{\"name\":\"width\",\"value\":40}|c2lnLTE=",
                   "fc-8d1x7q|build|{}"}
            << QString();
        QTest::newRow("openai refusal is the reply's text")
            << "openai"
            << "openai-refusal.sse"
            << "I'm sorry, I can't help with that." << QStringList() << QString();
        QTest::newRow("anthropic call cut at the output limit")
            << "anthropic"
            << "anthropic-tool-cut.sse"
            << "Setting it." << QStringList()
            << "The reply was cut off in a tool call (max_tokens), so the call was not run.";
        QTest::newRow("anthropic call cut by an early end")
            << "anthropic"
            << "anthropic-tool-unfinished.sse" << QString() << QStringList()
            << "The reply was cut off in a tool call, so the call was not run.";
        QTest::newRow("openai call cut at the length limit after a whole one")
            << "openai"
            << "openai-tool-length.sse" << QString()
            << QStringList {"call_A|build|{\"preview\":true}"}
            << "The reply was cut off in a tool call (length), so the call was not run.";
        QTest::newRow("openai call cut by an early end")
            << "openai"
            << "openai-tool-unfinished.sse"
            << "Setting it." << QStringList()
            << "The reply was cut off in a tool call, so the call was not run.";
        QTest::newRow("gemini malformed call after text")
            << "gemini"
            << "gemini-malformed-call.sse"
            << "Setting the width." << QStringList()
            << "The reply was cut off in a tool call (MALFORMED_FUNCTION_CALL), so the call was "
               "not run.";
        QTest::newRow("gemini malformed call alone")
            << "gemini"
            << "gemini-malformed-only.sse" << QString() << QStringList()
            << "The reply was cut off in a tool call (MALFORMED_FUNCTION_CALL), so the call was "
               "not run.";
        QTest::newRow("openai wrong key")
            << "openai"
            << "@wrong-key" << QString() << QStringList()
            << QString::fromUtf8("The provider answered 401. Incorrect API key provided: sk-…0001");
        QTest::newRow("anthropic rate limit, without its request id")
            << "anthropic"
            << "@429:anthropic-rate-limit.json" << QString() << QStringList()
            << "The provider answered 429. Number of requests has exceeded your rate limit.";
        QTest::newRow("gemini refused key, without its details")
            << "gemini"
            << "@400:gemini-key-invalid.json" << QString() << QStringList()
            << "The provider answered 400. API key not valid. Please pass a valid API key. "
               "(INVALID_ARGUMENT)";
        QTest::newRow("gemini quota read past 600 characters")
            << "gemini"
            << "@429:gemini-quota.json" << QString() << QStringList()
            << "The provider answered 429. You exceeded your current quota, please check your "
               "plan and billing details. For more information on this error, head to: "
               "https://ai.google.dev/gemini-api/docs/rate-limits. (RESOURCE_EXHAUSTED)";
        QTest::newRow("openrouter out of credits")
            << "openrouter"
            << "@402:openrouter-credits.json" << QString() << QStringList()
            << "The provider answered 402. Insufficient credits. Add more using "
               "https://openrouter.ai/credits";
        // A proxy in front of the provider answers with a page of its own, in every shape.
        for (const char *shape : {"openai", "anthropic", "gemini"}) {
            QTest::addRow("%s behind a proxy's page gets its title, not its markup", shape)
                << shape << "@502:proxy-bad-gateway.html" << QString() << QStringList()
                << "The provider answered 502. 502 Bad Gateway";
        }
        QTest::newRow("a proxy's page without a title gets its first line")
            << "anthropic"
            << "@503:proxy-unavailable.html" << QString() << QStringList()
            << "The provider answered 503. Service Unavailable";
        const QString unfinished = QStringLiteral(
            "The reply was cut off before the provider finished it, so it may be incomplete.");
        QTest::newRow("anthropic text closed before message_stop")
            << "anthropic"
            << "@unended:anthropic-text.sse"
            << "Grüß Gott, the part is 40 mm wide." << QStringList() << unfinished;
        QTest::newRow("openai text closed before its finish reason")
            << "openai"
            << "@unended:openai-text.sse" << separators << QStringList() << unfinished;
        QTest::newRow("gemini text closed before its finish reason")
            << "gemini"
            << "@unended:gemini-text.sse"
            << "Bonjour, ça va" << QStringList() << unfinished;
        QTest::newRow("openai calls closed before their finish reason are not run")
            << "openai"
            << "@unended:openai-tools.sse" << QString() << QStringList()
            << "The reply was cut off in a tool call, so the call was not run.";
        QTest::newRow("gemini cut off mid-event")
            << "gemini"
            << "@cut:gemini-text.sse"
            << "Bonjour, ça va bien." << QStringList()
            << "The connection to the provider failed: Connection closed.";
        QTest::newRow("reply past the character cap")
            << "openai"
            << "@overlong" << QString(ProviderClient::maxReply, u'x') << QStringList()
            << "The reply was too long to read: it passed 1000000 characters. It was stopped "
               "there.";
    }

    void streams()
    {
        QFETCH(QString, provider);
        QFETCH(QString, answer);
        QFETCH(QString, text);
        QFETCH(QStringList, calls);
        QFETCH(QString, error);
        const Provider chosen = *Provider::fromId(provider);
        // A learned limit spares the Anthropic model-information request.
        OutputLimits::set(Provider::anthropic, QStringLiteral("claude-sonnet-4-5"), 64000);

        FakeProvider server;
        server.route = [&](const FakeProvider::Request &request) {
            // "@429:file" answers with that status and the fixture as its body.
            if (answer.startsWith(QLatin1Char('@')) && answer.at(1).isDigit())
                return FakeProvider::json(
                    answer.mid(1, 3).toInt(), fixture(answer.mid(answer.indexOf(':') + 1)));
            if (const auto refused = FakeProvider::refused(shapeOf(chosen), goodKey, request))
                return *refused;
            if (answer.startsWith(QLatin1String("@cut:"))) {
                FakeProvider::Answer cut = FakeProvider::stream(fixture(answer.mid(5)));
                cut.end = FakeProvider::Answer::End::cutOff;
                return cut;
            }
            if (answer.startsWith(QLatin1String("@unended:")))
                return FakeProvider::stream(unended(fixture(answer.mid(9))));
            if (answer == QLatin1String("@overlong"))
                return FakeProvider::stream(overlongReply(), 65536);
            return FakeProvider::stream(fixture(answer));
        };
        const QString key
            = answer == QLatin1String("@wrong-key") ? wrongKey : QString::fromUtf8(goodKey);
        const ProviderClient client(chosen, key, server.base(basePath(chosen)));
        const Outcome outcome = QCoro::waitFor(
            collect(client.stream(chosen.defaultModel(), conversation(), tools())));

        QCOMPARE(outcome.error, error);
        QCOMPARE(outcome.text, text);
        QCOMPARE(outcome.calls, calls);
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(!outcome.error.contains(wrongKey));
    }

    void anOverlongLineEndsTheReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("event stream")
            << 200 << "Hello"
            << "The reply was too long to read: one of its lines passed 4 MiB. It was stopped "
               "there.";
        QTest::newRow("error answer")
            << 500 << QString()
            << "The provider answered 500. data: {\"choices\":[{\"delta\":{\"content\":"
               "\"Hello\"}}]}\nThe reply held a line of more than 4 MiB. Stopped.";
    }

    void anOverlongLineEndsTheReply()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(QString, error);
        FakeProvider server;
        server.route = [&](const FakeProvider::Request &) {
            // One whole event, then a line that never breaks, past the cap.
            FakeProvider::Answer answer = FakeProvider::stream(
                "data: {\"choices\":[{\"delta\":{\"content\":\"Hello\"}}]}\n\ndata: "
                    + QByteArray(EventLines::maxLine + 1024 * 1024, 'x'),
                256 * 1024);
            answer.status = status;
            return answer;
        };
        const ProviderClient client(
            Provider::openai, QString::fromUtf8(goodKey), server.base(QStringLiteral("/v1")));
        const Outcome outcome = QCoro::waitFor(collect(
            client.stream(QStringLiteral("gpt-5"), {ChatTurn::user(QStringLiteral("Hi"))}, {})));
        QCOMPARE(outcome.text, text);
        QCOMPARE(outcome.error, error);
    }

    void cancellingStopsReadingAtOnce()
    {
        FakeProvider server;
        server.route = [](const FakeProvider::Request &) {
            FakeProvider::Answer held = FakeProvider::stream(fixture("openai-text.sse"), 4096);
            held.end = FakeProvider::Answer::End::holdOpen;
            return held;
        };
        const ProviderClient client(
            Provider::openai, QString::fromUtf8(goodKey), server.base(QStringLiteral("/v1")));
        std::unique_ptr<ReplyStream> stream
            = client.stream(QStringLiteral("gpt-5"), {ChatTurn::user(QStringLiteral("Hi"))}, {});
        const std::optional<ChatEvent> first = QCoro::waitFor(stream->next());
        QCOMPARE(first, ChatEvent::text(QStringLiteral("Hello")));

        QSignalSpy gone(&server, &FakeProvider::clientGone);
        stream->cancel();
        QVERIFY(stream->atEnd());
        QVERIFY(!stream->take());
        QVERIFY(gone.wait(5000));
        QCOMPARE(QCoro::waitFor(stream->next()), std::nullopt);
        QVERIFY(!stream->error());
    }

    // One reader at a time: a second is refused and the first keeps waiting; a reader still
    // waiting when the stream is destroyed is woken with an error.
    void waitingReaderIsAloneAndWokenWhenTheStreamGoes()
    {
        FakeProvider server;
        server.route = [](const FakeProvider::Request &) {
            FakeProvider::Answer held = FakeProvider::stream(fixture("openai-text.sse"), 4096);
            held.end = FakeProvider::Answer::End::holdOpen;
            return held;
        };
        const ProviderClient client(
            Provider::openai, QString::fromUtf8(goodKey), server.base(QStringLiteral("/v1")));
        std::unique_ptr<ReplyStream> stream
            = client.stream(QStringLiteral("gpt-5"), {ChatTurn::user(QStringLiteral("Hi"))}, {});
        Reading first;
        const QCoro::Task<void> firstReader = readInto(stream.get(), &first);
        QTRY_COMPARE(
            first.text, QStringLiteral("Hello, wörld one\u2028two\u2029three\u0085four ✓ done"));

        Reading second;
        const QCoro::Task<void> secondReader = readInto(stream.get(), &second);
        QTRY_VERIFY(second.over);
        QCOMPARE(second.error,
            QStringLiteral("Cannot read the reply twice at once. Another reader is waiting for its "
                           "next part."));
        QVERIFY(second.text.isEmpty());
        QVERIFY(!first.over);

        QSignalSpy gone(&server, &FakeProvider::clientGone);
        stream.reset();
        QTRY_VERIFY(first.over);
        QCOMPARE(first.error,
            QStringLiteral("Cannot read the rest of the reply. It was closed before it ended."));
        QTRY_COMPARE(gone.count(), 1);
    }

    void anthropicLearnsOutputLimits_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QByteArray>("information");
        QTest::addColumn<int>("maxTokens");
        QTest::addColumn<int>("informationRequests");
        QTest::newRow("learned once")
            << "claude-opus-test" << QByteArray("{\"max_tokens\":32000}") << 32000 << 1;
        QTest::newRow("zero is no limit")
            << "claude-3-opus-test" << QByteArray("{\"max_tokens\":0}") << 8192 << 2;
        QTest::newRow("unknown model") << "claude-3-haiku-test" << QByteArray() << 4096 << 2;
        QTest::newRow("text is no limit")
            << "claude-3-7-sonnet-test" << QByteArray("{\"max_tokens\":\"lots\"}") << 8192 << 2;
    }

    void anthropicLearnsOutputLimits()
    {
        QFETCH(QString, model);
        QFETCH(QByteArray, information);
        QFETCH(int, maxTokens);
        QFETCH(int, informationRequests);
        FakeProvider server;
        server.route = [&](const FakeProvider::Request &request) {
            if (request.method == "GET") {
                if (request.path != QLatin1String("/v1/models/") + model
                    || request.headers.value("x-api-key") != goodKey)
                    return FakeProvider::json(400, "{}");
                return information.isEmpty() ? FakeProvider::json(404, "{\"type\":\"error\"}")
                                             : FakeProvider::json(200, information);
            }
            if (const auto refused
                = FakeProvider::refused(FakeProvider::Shape::anthropic, goodKey, request))
                return *refused;
            return FakeProvider::stream(fixture("anthropic-text.sse"));
        };
        const ProviderClient client(
            Provider::anthropic, QString::fromUtf8(goodKey), server.base(QStringLiteral("/v1")));
        for (int chat = 0; chat < 2; ++chat) {
            const Outcome outcome = QCoro::waitFor(
                collect(client.stream(model, {ChatTurn::user(QStringLiteral("Hi"))}, {})));
            QCOMPARE(outcome.error, QString());
        }
        int informationSeen = 0;
        for (const FakeProvider::Request &request : std::as_const(server.requests)) {
            if (request.method == "GET")
                ++informationSeen;
            else
                QCOMPARE(request.json().value("max_tokens").toInt(), maxTokens);
        }
        QCOMPARE(informationSeen, informationRequests);
    }

    // `list` holds the answer of each page on a line of its own; `query` the query each page's
    // request must carry, split by "|".
    void modelListsKeepToolModels_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("models");
        QTest::addColumn<QStringList>("toolModels");

        QTest::newRow("openai")
            << "openai"
            << QByteArray("{\"object\":\"list\",\"data\":[{\"id\":\"gpt-5\"},{\"id\":"
                          "\"dall-e-3\"},{\"id\":\"gpt-4o\"},{\"id\":\"gpt-4o-audio-"
                          "preview\"},{\"id\":\"gpt-image-1\"},{\"id\":\"o3-mini\"},"
                          "{\"id\":\"text-embedding-3-large\"},{\"id\":\"gpt-4-turbo\"}]}")
            << QString()
            << QStringList {"dall-e-3", "gpt-4-turbo", "gpt-4o", "gpt-4o-audio-preview", "gpt-5",
                   "gpt-image-1", "o3-mini", "text-embedding-3-large"}
            << QStringList {"gpt-4o", "gpt-5", "o3-mini"};
        QTest::newRow("anthropic")
            << "anthropic"
            << QByteArray("{\"data\":[{\"id\":\"claude-sonnet-4-5-20250929\",\"type\":"
                          "\"model\"},{\"id\":\"Claude-3-5-Sonnet\"}],\"has_more\":false}")
            << "limit=100" << QStringList {"Claude-3-5-Sonnet", "claude-sonnet-4-5-20250929"}
            << QStringList {"Claude-3-5-Sonnet", "claude-sonnet-4-5-20250929"};
        QTest::newRow("anthropic in two pages")
            << "anthropic"
            << QByteArray("{\"data\":[{\"id\":\"claude-sonnet-4-5\",\"type\":\"model\"}],"
                          "\"has_more\":true,\"first_id\":\"claude-sonnet-4-5\",\"last_id\":"
                          "\"claude-sonnet-4-5\"}\n"
                          "{\"data\":[{\"id\":\"claude-opus-4-1\",\"type\":\"model\"}],"
                          "\"has_more\":false,\"first_id\":\"claude-opus-4-1\",\"last_id\":"
                          "\"claude-opus-4-1\"}")
            << "limit=100|limit=100&after_id=claude-sonnet-4-5"
            << QStringList {"claude-opus-4-1", "claude-sonnet-4-5"}
            << QStringList {"claude-opus-4-1", "claude-sonnet-4-5"};
        QTest::newRow("gemini in two pages")
            << "gemini"
            << QByteArray("{\"models\":[{\"name\":\"models/gemini-2.5-pro\"}],"
                          "\"nextPageToken\":\"Cg5nZW1pbmktMi41LXBybw\"}\n"
                          "{\"models\":[{\"name\":\"models/gemini-2.5-flash\"}]}")
            << "pageSize=200|pageSize=200&pageToken=Cg5nZW1pbmktMi41LXBybw"
            << QStringList {"gemini-2.5-flash", "gemini-2.5-pro"}
            << QStringList {"gemini-2.5-flash", "gemini-2.5-pro"};
        // A server that always says there is more is read up to the bound.
        QByteArray endless;
        QStringList asked;
        QStringList bounded;
        for (int page = 1; page <= ProviderClient::maxListPages + 5; ++page) {
            const QByteArray name = "gemini-2.5-flash-" + QByteArray::number(page + 100);
            endless += "{\"models\":[{\"name\":\"models/" + name + "\"}],\"nextPageToken\":\"t"
                + QByteArray::number(page) + "\"}\n";
            if (page <= ProviderClient::maxListPages) {
                asked.append(page == 1
                        ? QStringLiteral("pageSize=200")
                        : QStringLiteral("pageSize=200&pageToken=t%1").arg(page - 1));
                bounded.append(QString::fromUtf8(name));
            }
        }
        QTest::newRow("gemini pages end at the bound")
            << "gemini" << endless.trimmed() << asked.join(QLatin1Char('|')) << bounded << bounded;
        QTest::newRow("gemini")
            << "gemini"
            << QByteArray(
                   "{\"models\":[{\"name\":\"models/"
                   "gemini-2.5-pro\",\"supportedGenerationMethods\":"
                   "[\"generateContent\",\"countTokens\"]},{\"name\":\"models/text-embedding-004\","
                   "\"supportedGenerationMethods\":[\"embedContent\"]},{\"name\":\"models/aqa\"},"
                   "{\"name\":\"models/"
                   "gemini-1.5-pro\",\"supportedGenerationMethods\":[\"generateContent\"]},"
                   "{\"name\":\"models/gemini-3-pro-preview\",\"supportedGenerationMethods\":"
                   "[\"generateContent\"]},{\"name\":\"models/gemini-2.5-flash-preview-tts\","
                   "\"supportedGenerationMethods\":[\"generateContent\"]}]}")
            << "pageSize=200"
            << QStringList {"aqa", "gemini-1.5-pro", "gemini-2.5-flash-preview-tts",
                   "gemini-2.5-pro", "gemini-3-pro-preview"}
            << QStringList {"gemini-2.5-pro", "gemini-3-pro-preview"};
        QTest::newRow("openrouter")
            << "openrouter"
            << QByteArray("{\"data\":[{\"id\":\"meta/"
                          "llama-guard\",\"supported_parameters\":[\"temperature\"]},"
                          "{\"id\":\"Anthropic/"
                          "Claude-X\",\"supported_parameters\":[\"tools\",\"temperature\"]}]}")
            << QString() << QStringList {"Anthropic/Claude-X", "meta/llama-guard"}
            << QStringList {"Anthropic/Claude-X"};
        QTest::newRow("deepseek lists nothing")
            << "deepseek" << QByteArray("{\"data\":[]}") << QString()
            << QStringList {"deepseek-chat"} << QStringList {"deepseek-chat"};
        QTest::newRow("ollama asks each model")
            << "ollama"
            << QByteArray("{\"data\":[{\"id\":\"qwen3:8b\"},{\"id\":\"llama3.2\"},{\"id\":\"nomic-"
                          "embed-text\"}]}")
            << QString() << QStringList {"llama3.2", "nomic-embed-text", "qwen3:8b"}
            << QStringList {"llama3.2", "qwen3:8b"};
    }

    void modelListsKeepToolModels()
    {
        QFETCH(QString, provider);
        QFETCH(QByteArray, list);
        QFETCH(QString, query);
        QFETCH(QStringList, models);
        QFETCH(QStringList, toolModels);
        const Provider chosen = *Provider::fromId(provider);
        const QList<QByteArray> pages = list.split('\n');
        const QStringList queries = query.split(QLatin1Char('|'));
        qsizetype listed = 0;
        FakeProvider server;
        server.route = [&](const FakeProvider::Request &request) {
            if (request.path == QLatin1String("/api/show")) {
                const QString name = request.json().value("model").toString();
                return FakeProvider::json(200,
                    name == QLatin1String("nomic-embed-text")
                        ? "{\"capabilities\":[\"embedding\"]}"
                        : "{\"capabilities\":[\"completion\",\"tools\"]}");
            }
            const QByteArray expectedKey = chosen == Provider::ollama ? QByteArray() : goodKey;
            const QByteArray given = request.headers.value("authorization").mid(7)
                + request.headers.value("x-api-key") + request.headers.value("x-goog-api-key");
            if (request.method != "GET"
                || request.path != basePath(chosen) + QLatin1String("/models")
                || listed >= pages.size() || request.query != queries.at(listed)
                || given != expectedKey)
                return FakeProvider::json(401, "{\"error\":\"refused\"}");
            return FakeProvider::json(200, pages.at(listed++));
        };
        const std::optional<QString> key
            = chosen == Provider::ollama ? std::nullopt : std::optional(QString::fromUtf8(goodKey));
        const ProviderClient client(chosen, key, server.base(basePath(chosen)));
        const ModelCatalog catalog = QCoro::waitFor(client.models());
        QCOMPARE(listed, queries.size());
        QCOMPARE(catalog.models, models);
        QCOMPARE(ToolCapable::filter(catalog.models, chosen, catalog.tools), toolModels);
    }

    void modelListFailureMasksTheKeyBeforeTheCut_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("shown");
        // The key "sk-test-good-key-4242" is masked to "sk-…4242", ten bytes of UTF-8.
        QTest::newRow("key across the cut")
            << 392 << QString(392, 'x') + QString::fromUtf8("sk-…42");
        QTest::newRow("key inside")
            << 10 << QString(10, 'x') + QString::fromUtf8("sk-…4242") + QString(380, 'y');
        QTest::newRow("key past the cut") << 500 << QString(400, 'x');
    }

    void modelListFailureMasksTheKeyBeforeTheCut()
    {
        QFETCH(int, before);
        QFETCH(QString, shown);
        FakeProvider server;
        server.route = [&](const FakeProvider::Request &request) {
            // The answer quotes the key it was given, as a refusing API may.
            return FakeProvider::json(401,
                QByteArray(before, 'x') + request.headers.value("authorization").mid(7)
                    + QByteArray(600, 'y'));
        };
        const ProviderClient client(
            Provider::openai, QString::fromUtf8(goodKey), server.base(QStringLiteral("/v1")));
        const QString error = QCoro::waitFor(settle(client.models())).error;
        QCOMPARE(error, QStringLiteral("The provider answered 401. ") + shown);
        QVERIFY(!error.contains(QLatin1String("sk-t")));
    }

    // A proxy in front of the provider answers the model list (the key check) with a page of
    // its own, in every shape.
    void aModelListBehindAProxyGetsThePageTitle_data()
    {
        QTest::addColumn<QString>("provider");
        for (const char *shape : {"openai", "anthropic", "gemini"})
            QTest::newRow(shape) << QString::fromLatin1(shape);
    }

    void aModelListBehindAProxyGetsThePageTitle()
    {
        QFETCH(QString, provider);
        const Provider chosen = *Provider::fromId(provider);
        FakeProvider server;
        server.route = [](const FakeProvider::Request &) {
            return FakeProvider::json(502, fixture(QStringLiteral("proxy-bad-gateway.html")));
        };
        const ProviderClient client(
            chosen, QString::fromUtf8(goodKey), server.base(basePath(chosen)));
        const QString error = QCoro::waitFor(settle(client.models())).error;
        QCOMPARE(error, QStringLiteral("The provider answered 502. 502 Bad Gateway"));
    }

    void ollamaAsksAboutFortyModelsAtMost()
    {
        FakeProvider server;
        QByteArray list = "{\"data\":[";
        for (int i = 0; i < 45; ++i)
            list += (i ? ",{\"id\":\"m" : "{\"id\":\"m") + QByteArray::number(100 + i) + "\"}";
        list += "]}";
        server.route = [&](const FakeProvider::Request &request) {
            if (request.path == QLatin1String("/api/show"))
                return FakeProvider::json(200, "{\"capabilities\":[\"completion\",\"tools\"]}");
            return FakeProvider::json(200, list);
        };
        const ProviderClient client(
            Provider::ollama, std::nullopt, server.base(QStringLiteral("/v1")));
        const ModelCatalog catalog = QCoro::waitFor(client.models());
        QCOMPARE(catalog.models.size(), 45);
        QCOMPARE(catalog.tools.size(), 40);
        QCOMPARE(server.requests.size(), 41);
        QVERIFY(catalog.tools.contains(QStringLiteral("m139")));
        QVERIFY(!catalog.tools.contains(QStringLiteral("m140")));
    }

    void keyCheckFallsBackToChat_data()
    {
        QTest::addColumn<int>("listStatus");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("no list endpoint")
            << 404 << "anthropic-text.sse"
            << "claude-sonnet-4-5 Grüß Gott, the part is 40 mm wide." << QString();
        QTest::newRow("method not allowed, empty reply")
            << 405 << "anthropic-empty.sse" << QString() << "The provider answered with nothing.";
        QTest::newRow("forbidden is thrown")
            << 403 << "anthropic-text.sse" << QString()
            << "The provider answered 403. {\"error\":\"forbidden\"}";
        QTest::newRow("a refused key is told in Anthropic's words")
            << 401 << "anthropic-text.sse" << QString()
            << "The provider answered 401. invalid x-api-key";
    }

    void keyCheckFallsBackToChat()
    {
        QFETCH(int, listStatus);
        QFETCH(QString, reply);
        QFETCH(QString, answer);
        QFETCH(QString, error);
        OutputLimits::set(Provider::anthropic, QStringLiteral("claude-sonnet-4-5"), 64000);
        FakeProvider server;
        server.route = [&](const FakeProvider::Request &request) {
            if (request.method == "GET")
                return FakeProvider::json(listStatus,
                    listStatus == 403       ? QByteArray("{\"error\":\"forbidden\"}")
                        : listStatus == 401 ? fixture("anthropic-key-refused.json")
                                            : QByteArray("{}"));
            if (const auto refused
                = FakeProvider::refused(FakeProvider::Shape::anthropic, goodKey, request))
                return *refused;
            return FakeProvider::stream(fixture(reply));
        };
        const ProviderClient client(
            Provider::anthropic, QString::fromUtf8(goodKey), server.base(QStringLiteral("/v1")));
        const Settled<KeyCheck> check = QCoro::waitFor(settle(client.checkKey(std::nullopt)));
        QCOMPARE(check.error, error);
        if (!check.value)
            return;
        const auto *chat = std::get_if<KeyCheck::Chat>(&check.value->how);
        QVERIFY(chat);
        QCOMPARE(chat->model + QLatin1Char(' ') + chat->answer, answer);
        QCOMPARE(check.value->catalog.models, QStringList {chat->model});
    }

    void refusedBeforeAnyTraffic()
    {
        FakeProvider server;
        const ProviderClient client(
            Provider::openai, QString(), server.base(QStringLiteral("/v1")));
        try {
            client.stream(QStringLiteral("gpt-5"), {}, {});
            QFAIL("A stream without a key started.");
        } catch (const ProviderError &error) {
            QCOMPARE(error.message(),
                QStringLiteral("No key stored for OpenAI. Add one in Settings, Providers."));
        }
        QVERIFY(server.requests.isEmpty());
        try {
            ProviderClient(Provider::apple, std::nullopt);
            QFAIL("The on-device model got a client.");
        } catch (const ProviderError &error) {
            QCOMPARE(error.message(),
                QStringLiteral("\"Apple on-device\" is not an address I can use."));
        }
        QCOMPARE(
            ProviderClient(Provider::ollama, std::nullopt, QStringLiteral("not a url at all:::"))
                .base(),
            Provider(Provider::ollama).baseURL());
    }

    void anEndlessAnswerIsCutOff()
    {
        // A list that never ends must fail as a transport failure, not fill the memory.
        FakeProvider server;
        const QByteArray list = "{\"data\":[" + QByteArray(HttpFetch::maxBody + 4096, ' ') + "]}";
        server.route = [&](const FakeProvider::Request &) {
            FakeProvider::Answer answer = FakeProvider::json(200, list);
            answer.pieceSize = 1024 * 1024;
            return answer;
        };
        const ProviderClient client(
            Provider::ollama, std::nullopt, server.base(QStringLiteral("/v1")));
        const NetworkFailure failure = QCoro::waitFor(networkFailureOf(client.models()));
        QCOMPARE(failure.sentence,
            QStringLiteral("The connection to the provider failed: the answer was larger than 32 "
                           "MB."));
        QCOMPARE(failure.kind, TransportError::Kind::other);
    }

    // Each way the network fails reaches the caller with its kind, from a whole-answer request
    // and from a streamed reply alike.
    void networkFailuresCarryTheirKind_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sentence");
        const auto kind = [](TransportError::Kind k) { return int(k); };
        QTest::newRow("list from a closed port")
            << "closed-list" << kind(TransportError::Kind::offline)
            << "The connection to the provider failed: Connection refused.";
        QTest::newRow("stream from a closed port")
            << "closed-stream" << kind(TransportError::Kind::offline)
            << "The connection to the provider failed: Connection refused.";
        QTest::newRow("stream cut off mid-event")
            << "cut-stream" << kind(TransportError::Kind::offline)
            << "The connection to the provider failed: Connection closed.";
        QTest::newRow("silence past the transfer time-out")
            << "silent-fetch" << kind(TransportError::Kind::timedOut)
            << "The connection to the provider failed: Operation canceled.";
        QTest::newRow("aborted from this side")
            << "abort-fetch" << kind(TransportError::Kind::cancelled)
            << "The connection to the provider failed: Operation canceled.";
    }

    void networkFailuresCarryTheirKind()
    {
        QFETCH(QString, how);
        QFETCH(int, kind);
        QFETCH(QString, sentence);
        FakeProvider server;
        server.route = [](const FakeProvider::Request &) {
            FakeProvider::Answer held = FakeProvider::stream(fixture("openai-text.sse"), 4096);
            held.end = FakeProvider::Answer::End::holdOpen;
            return held;
        };
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const quint16 closedPort = closed.serverPort();
        closed.close();

        const auto session = std::make_shared<QNetworkAccessManager>();
        QNetworkRequest request(QUrl(server.base(QStringLiteral("/v1/models"))));
        NetworkFailure failure;
        if (how.startsWith(QLatin1String("closed"))) {
            const ProviderClient client(Provider::ollama, std::nullopt,
                QStringLiteral("http://127.0.0.1:%1/v1").arg(closedPort));
            failure = how.endsWith(QLatin1String("list"))
                ? QCoro::waitFor(networkFailureOf(client.models()))
                : QCoro::waitFor(networkFailureOf(drain(client.stream(
                    QStringLiteral("llama3.2"), {ChatTurn::user(QStringLiteral("Hi"))}, {}))));
        } else if (how == QLatin1String("cut-stream")) {
            server.route = [](const FakeProvider::Request &) {
                FakeProvider::Answer cut = FakeProvider::stream(fixture("openai-text.sse"));
                cut.end = FakeProvider::Answer::End::cutOff;
                return cut;
            };
            const ProviderClient client(
                Provider::openai, QString::fromUtf8(goodKey), server.base(QStringLiteral("/v1")));
            failure = QCoro::waitFor(networkFailureOf(drain(client.stream(
                QStringLiteral("gpt-5"), {ChatTurn::user(QStringLiteral("Hi"))}, {}))));
        } else if (how == QLatin1String("silent-fetch")) {
            request.setTransferTimeout(300);
            failure = QCoro::waitFor(networkFailureOf(HttpFetch::get(session, request)));
        } else {
            // Aborted from this side, as a request without a time-out.
            request.setTransferTimeout(0);
            QCoro::Task<NetworkFailure> fetching
                = networkFailureOf(HttpFetch::get(session, request));
            QTRY_COMPARE(server.requests.size(), 1);
            const QList<QNetworkReply *> replies = session->findChildren<QNetworkReply *>();
            QCOMPARE(replies.size(), 1);
            replies.first()->abort();
            failure = QCoro::waitFor(std::move(fetching));
        }
        QCOMPARE(failure.sentence, sentence);
        QVERIFY(failure.kind);
        QCOMPARE(int(*failure.kind), kind);
    }
};

TOLVAN_TEST_MAIN(ProviderClientTest)
#include "tst_providerclient.moc"
