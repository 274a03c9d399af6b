// The cost of streaming an agent's answer, per byte, at two sizes: a 10 KB and a 1 MB answer,
// each served by the fake provider over loopback in OpenAI's shape (text in events of 64
// characters), read by the real client as it arrives, passed through the agent loop and applied
// by a consumer that appends each piece to the open message of a chat thread, the way the chat
// does. A turn's fixed cost (the request with the tool catalogue, the connection) is measured
// with one-byte answers and taken off, so the per-byte cost is what each byte adds; the figure
// is the ratio of the per-byte costs, 1 MB over 10 KB, from the fastest rounds of each, which
// stays near 1 when streaming is linear. The peer is the raw HTTP read of the same bytes, without
// the client's parsing, the loop or the consumer; the assembled text and the raw bytes are both
// checked against what was served.

#include "BenchTiming.h"
#include "Providers/FakeProvider.h"
#include "TolvanTest.h"

#include "WexaCore/Agent/AgentLoop.h"
#include "WexaCore/Agent/AgentMessage.h"
#include "WexaCore/Agent/AgentUpdate.h"
#include "WexaCore/Agent/ToolResult.h"
#include "WexaCore/Providers/ProviderClient.h"
#include "WexaCore/Providers/ReplyStream.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qsizetype eventCharacters = 64;
constexpr double allowedRatio = 1.5;
constexpr qsizetype smallTurns = 100;
constexpr int rounds = 15;

// An answer of about `bytes` bytes of UTF-8, with letters of two bytes among plain ones.
QString answerOf(qsizetype bytes)
{
    const QString unit = QStringLiteral("Die Gr\u00f6\u00dfe: 40 mm breit, 12 mm hoch. ");
    const qsizetype unitBytes = unit.toUtf8().size();
    return unit.repeated(bytes / unitBytes);
}

QByteArray sseOf(const QString &answer)
{
    QByteArray body;
    for (qsizetype at = 0; at < answer.size(); at += eventCharacters) {
        const QJsonObject chunk {{"id", "chatcmpl-1"}, {"object", "chat.completion.chunk"},
            {"choices",
                QJsonArray {QJsonObject {{"index", 0},
                    {"delta", QJsonObject {{"content", answer.mid(at, eventCharacters)}}},
                    {"finish_reason", QJsonValue::Null}}}}};
        body += "data: " + QJsonDocument(chunk).toJson(QJsonDocument::Compact) + "\n\n";
    }
    const QJsonObject end {{"choices",
        QJsonArray {
            QJsonObject {{"index", 0}, {"delta", QJsonObject()}, {"finish_reason", "stop"}}}}};
    return body + "data: " + QJsonDocument(end).toJson(QJsonDocument::Compact)
        + "\n\ndata: [DONE]\n\n";
}

// The chat's side: threads by script, the open message, each text update appended in place.
struct ChatThreads
{
    QHash<QString, QList<AgentMessage>> threads;
    QString key = QStringLiteral("/tmp/box/src/main.scad");
    std::optional<QUuid> open;

    void apply(const AgentUpdate &update)
    {
        QList<AgentMessage> &thread = threads[key];
        if (const auto *text = std::get_if<AgentUpdate::Text>(&update.step)) {
            for (AgentMessage &message : thread) {
                if (open && message.id == *open) {
                    message.text += text->text;
                    return;
                }
            }
            thread.append(AgentMessage::assistant(text->text));
            open = thread.last().id;
            return;
        }
        open.reset();
    }
};

QCoro::Task<void> runTurn(AgentLoop loop, ChatThreads *chat, bool *done)
{
    QCoro::Task<void> running = loop.run(
        chat->threads.value(chat->key), {},
        [chat](AgentUpdate update) -> QCoro::Task<void> {
            chat->apply(update);
            co_return;
        },
        CancelFlag::make());
    co_await std::move(running);
    *done = true;
}

// The streamed answer as the chat assembled it.
QString streamThroughTheLoop(const ProviderClient &client)
{
    ChatThreads chat;
    chat.threads[chat.key] = {AgentMessage::user(QStringLiteral("Describe the box."))};
    AgentLoop loop(
        QStringLiteral("You work the studio."),
        [client](QList<ChatTurn> turns, QList<ToolSpec> tools) {
            return client.stream(QStringLiteral("gpt-5"), turns, tools);
        },
        [](QString, QString) -> QCoro::Task<ToolResult> {
            co_return ToolResult::refused(QStringLiteral("No tools here."));
        },
        25);
    bool done = false;
    QCoro::waitFor(runTurn(loop, &chat, &done));
    BenchTiming::require(done, "The turn did not end normally");
    const QList<AgentMessage> &thread = chat.threads.value(chat.key);
    BenchTiming::require(thread.size() == 2, "The answer did not land in one message");
    return thread.last().text;
}

QCoro::Task<QByteArray> readRaw(QNetworkAccessManager *session, QUrl url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply *reply = session->post(request, QByteArray("{}"));
    QByteArray bytes;
    QObject::connect(
        reply, &QNetworkReply::readyRead, reply, [reply, &bytes] { bytes += reply->readAll(); });
    co_await reply;
    bytes += reply->readAll();
    reply->deleteLater();
    co_return bytes;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    TolvanTest::useTemporaryHome(home);
    QCoreApplication app(argc, argv);

    FakeProvider server;
    QByteArray served;
    server.route = [&served](const FakeProvider::Request &) {
        // Written at once; the client still reads it in the pieces the socket delivers.
        return FakeProvider::stream(served, 0);
    };
    const ProviderClient client(
        Provider::openai, QStringLiteral("sk-bench"), server.base(QStringLiteral("/v1")));
    QNetworkAccessManager session;
    const QUrl rawURL(server.base(QStringLiteral("/v1/chat/completions")));

    std::printf(
        "Streaming an answer through the client, the agent loop and the chat's appending,\n"
        "beside the raw HTTP read of the same stream. Each of %d rounds times %d turns of a\n"
        "one-byte answer (the fixed cost), %d of a 10 KB answer and one of a 1 MB answer,\n"
        "one after the other, so a machine shared with other work loads them alike.\n\n",
        rounds, int(smallTurns), int(smallTurns));
    const QString tiny = QStringLiteral(".");
    const QString small = answerOf(10 * 1000);
    const QString big = answerOf(1000 * 1000);
    const QByteArray tinyWire = sseOf(tiny);
    const QByteArray smallWire = sseOf(small);
    const QByteArray bigWire = sseOf(big);
    const double smallBytes = double(small.toUtf8().size());
    const double bigBytes = double(big.toUtf8().size());

    // Milliseconds per turn over `count` turns of the answer, and per raw read of its stream.
    const auto timed = [&](const QString &answer, const QByteArray &wire, qsizetype count) {
        served = wire;
        const BenchTiming::Figure ours = BenchTiming::measure(1, [&] {
            for (qsizetype turn = 0; turn < count; ++turn) {
                BenchTiming::require(streamThroughTheLoop(client) == answer,
                    "The assembled text differs from the served answer");
            }
        });
        const BenchTiming::Figure raw = BenchTiming::measure(1, [&] {
            for (qsizetype turn = 0; turn < count; ++turn) {
                BenchTiming::require(QCoro::waitFor(readRaw(&session, rawURL)) == wire,
                    "The raw read differs from the served stream");
            }
        });
        return std::pair {ours.median / double(count), raw.median / double(count)};
    };
    const auto perByte = [](double turn, double fixedCost, double bytes) {
        return (turn - fixedCost) * 1e6 / bytes;
    };

    std::vector<double> fixed, smallTurn, bigTurn, rawFixed, rawSmall, rawBig, ratios;
    for (int round = 0; round < rounds; ++round) {
        const auto [oursFixed, rawFixedTurn] = timed(tiny, tinyWire, smallTurns);
        const auto [oursSmall, rawSmallTurn] = timed(small, smallWire, smallTurns);
        const auto [oursBig, rawBigTurn] = timed(big, bigWire, 1);
        fixed.push_back(oursFixed);
        smallTurn.push_back(oursSmall);
        bigTurn.push_back(oursBig);
        rawFixed.push_back(rawFixedTurn);
        rawSmall.push_back(rawSmallTurn);
        rawBig.push_back(rawBigTurn);
        ratios.push_back(
            perByte(oursBig, oursFixed, bigBytes) / perByte(oursSmall, oursFixed, smallBytes));
    }

    BenchTiming::printPair("a turn of a one-byte answer", "loop and chat",
        BenchTiming::figureOf(fixed), "raw HTTP read", BenchTiming::figureOf(rawFixed));
    const std::string smallWhat
        = "a turn of 10 KB (" + std::to_string(smallWire.size()) + " B sent)";
    BenchTiming::printPair(smallWhat.c_str(), "loop and chat", BenchTiming::figureOf(smallTurn),
        "raw HTTP read", BenchTiming::figureOf(rawSmall));
    const std::string bigWhat = "a turn of 1 MB (" + std::to_string(bigWire.size()) + " B sent)";
    BenchTiming::printPair(bigWhat.c_str(), "loop and chat", BenchTiming::figureOf(bigTurn),
        "raw HTTP read", BenchTiming::figureOf(rawBig));
    std::printf("\nPer byte beyond the fixed cost: 10 KB %.1f ns/B (raw read %.1f), 1 MB %.1f "
                "ns/B (raw read %.1f).\n",
        perByte(median(smallTurn), median(fixed), smallBytes),
        perByte(median(rawSmall), median(rawFixed), smallBytes),
        perByte(median(bigTurn), median(fixed), bigBytes),
        perByte(median(rawBig), median(rawFixed), bigBytes));
    // Load only ever adds time, so the fastest round of each kind is the best estimate of its
    // cost; the medians of the rounds' own ratios show how far the load spread them.
    const double fastest = perByte(BenchTiming::figureOf(bigTurn).fastest,
                               BenchTiming::figureOf(fixed).fastest, bigBytes)
        / perByte(BenchTiming::figureOf(smallTurn).fastest, BenchTiming::figureOf(fixed).fastest,
            smallBytes);
    std::printf("Per byte, the 1 MB answer costs %.2f times the 10 KB one, from the fastest rounds "
                "(at most %.1f; the rounds' own ratios: median %.2f, %.2f to %.2f).\n",
        fastest, allowedRatio, median(ratios), BenchTiming::figureOf(ratios).fastest,
        BenchTiming::figureOf(ratios).slowest);
    return fastest <= allowedRatio ? 0 : 1;
}
