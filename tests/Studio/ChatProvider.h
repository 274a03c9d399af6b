#pragma once

// A chat provider for the window model's tests: the fake provider server over loopback in one
// wire shape, a providers model that reaches it with a key in memory and has its model chosen,
// and the replies the model gives, one per chat request, written in that shape.

#include "Providers/FakeProvider.h"

#include "WexaCore/Providers/MemoryKeyStore.h"
#include "WexaCore/Providers/OutputLimits.h"
#include "WexaCore/Providers/ProvidersModel.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <deque>
#include <memory>

namespace ChatTest {

inline const QByteArray key = "sk-chat-test-key-3141";

struct Call
{
    QString id;
    QString name;
    QJsonObject arguments;
};

inline QByteArray event(const QJsonObject &data, const QByteArray &name = {})
{
    QByteArray out;
    if (!name.isEmpty())
        out += "event: " + name + "\n";
    return out + "data: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

inline QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

inline FakeProvider::Shape shapeOf(Provider provider)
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

// The first pieces of an OpenAI-shaped reply that has not ended yet.
inline QByteArray unfinished(const QStringList &pieces)
{
    QByteArray body;
    for (const QString &piece : pieces)
        body += event({{"choices",
            QJsonArray {QJsonObject {{"index", 0}, {"delta", QJsonObject {{"content", piece}}},
                {"finish_reason", QJsonValue::Null}}}}});
    return body;
}

// One reply of the model: text pieces in order, then tool calls, as the provider streams them.
inline QByteArray reply(Provider provider, const QStringList &pieces, const QList<Call> &calls = {})
{
    QByteArray body;
    switch (shapeOf(provider)) {
    case FakeProvider::Shape::openAI: {
        body += unfinished(pieces);
        for (qsizetype i = 0; i < calls.size(); ++i) {
            const QJsonObject function {{"name", calls[i].name},
                {"arguments", QString::fromUtf8(compact(calls[i].arguments))}};
            const QJsonObject call {{"index", int(i)}, {"id", calls[i].id}, {"type", "function"},
                {"function", function}};
            body += event({{"choices",
                QJsonArray {QJsonObject {{"index", 0},
                    {"delta", QJsonObject {{"tool_calls", QJsonArray {call}}}},
                    {"finish_reason", QJsonValue::Null}}}}});
        }
        body += event({{"choices",
            QJsonArray {QJsonObject {{"index", 0}, {"delta", QJsonObject()},
                {"finish_reason", calls.isEmpty() ? "stop" : "tool_calls"}}}}});
        return body + "data: [DONE]\n\n";
    }
    case FakeProvider::Shape::anthropic: {
        body += event(
            {{"type", "message_start"},
                {"message",
                    QJsonObject {{"id", "msg_1"}, {"type", "message"}, {"role", "assistant"},
                        {"content", QJsonArray()}, {"stop_reason", QJsonValue::Null}}}},
            "message_start");
        int index = 0;
        if (!pieces.isEmpty()) {
            body += event({{"type", "content_block_start"}, {"index", index},
                              {"content_block", QJsonObject {{"type", "text"}, {"text", ""}}}},
                "content_block_start");
            for (const QString &piece : pieces)
                body += event({{"type", "content_block_delta"}, {"index", index},
                                  {"delta", QJsonObject {{"type", "text_delta"}, {"text", piece}}}},
                    "content_block_delta");
            body += event({{"type", "content_block_stop"}, {"index", index}}, "content_block_stop");
            ++index;
        }
        for (const Call &call : calls) {
            body += event({{"type", "content_block_start"}, {"index", index},
                              {"content_block",
                                  QJsonObject {{"type", "tool_use"}, {"id", call.id},
                                      {"name", call.name}, {"input", QJsonObject()}}}},
                "content_block_start");
            body += event(
                {{"type", "content_block_delta"}, {"index", index},
                    {"delta",
                        QJsonObject {{"type", "input_json_delta"},
                            {"partial_json", QString::fromUtf8(compact(call.arguments))}}}},
                "content_block_delta");
            body += event({{"type", "content_block_stop"}, {"index", index}}, "content_block_stop");
            ++index;
        }
        body += event(
            {{"type", "message_delta"},
                {"delta",
                    QJsonObject {{"stop_reason", calls.isEmpty() ? "end_turn" : "tool_use"},
                        {"stop_sequence", QJsonValue::Null}}}},
            "message_delta");
        return body + event({{"type", "message_stop"}}, "message_stop");
    }
    case FakeProvider::Shape::gemini: {
        for (const QString &piece : pieces)
            body += event({{"candidates",
                QJsonArray {QJsonObject {
                    {"content",
                        QJsonObject {{"parts", QJsonArray {QJsonObject {{"text", piece}}}},
                            {"role", "model"}}},
                    {"index", 0}}}}});
        QJsonArray parts;
        for (const Call &call : calls)
            parts.append(QJsonObject {
                {"functionCall", QJsonObject {{"name", call.name}, {"args", call.arguments}}}});
        QJsonObject last {{"index", 0}, {"finishReason", "STOP"}};
        if (!parts.isEmpty())
            last.insert("content", QJsonObject {{"parts", parts}, {"role", "model"}});
        return body + event({{"candidates", QJsonArray {last}}});
    }
    }
    return body;
}

// The fake provider and a providers model whose chosen model is on it.
class ModelServer
{
public:
    ModelServer(Provider provider, QString model, UserDefaults &defaults)
        : m_provider(provider)
        , m_model(std::move(model))
    {
        // A learned limit spares Anthropic's model-information request.
        OutputLimits::set(Provider::anthropic, m_model, 64000);
        server.route = [this](const FakeProvider::Request &request) { return answer(request); };
        const QString path
            = provider == Provider::gemini ? QStringLiteral("/v1beta") : QStringLiteral("/v1");
        providers = std::make_unique<ProvidersModel>(
            std::make_shared<MemoryKeyStore>(
                QHash<Provider, QString> {{provider, QString::fromUtf8(key)}}),
            &defaults, QHash<Provider, QString> {{provider, server.base(path)}});
        providers->refreshConfigured();
        QCoro::waitFor(providers->refresh(provider));
        providers->selectChat(provider, m_model);
    }

    Provider provider() const { return m_provider; }
    const QString &model() const { return m_model; }

    // The chat requests the provider received, in order.
    QList<FakeProvider::Request> chats() const
    {
        QList<FakeProvider::Request> found;
        for (const FakeProvider::Request &request : server.requests) {
            if (request.method == "POST")
                found.append(request);
        }
        return found;
    }

    FakeProvider server;
    std::unique_ptr<ProvidersModel> providers;
    // The answers to the next chat requests, one each; a request beyond them gets a 500.
    std::deque<FakeProvider::Answer> replies;
    // Why the real API would have refused a request; empty while all were sound.
    QStringList refusals;

private:
    FakeProvider::Answer answer(const FakeProvider::Request &request)
    {
        if (request.method == "GET") {
            if (m_provider == Provider::gemini)
                return FakeProvider::json(200,
                    compact({{"models",
                        QJsonArray {QJsonObject {{"name", "models/" + m_model},
                            {"supportedGenerationMethods", QJsonArray {"generateContent"}}}}}}));
            return FakeProvider::json(
                200, compact({{"data", QJsonArray {QJsonObject {{"id", m_model}}}}}));
        }
        const QString refusal = FakeProvider::refusal(shapeOf(m_provider), request);
        if (!refusal.isEmpty()) {
            refusals.append(refusal);
            return *FakeProvider::refused(shapeOf(m_provider), key, request);
        }
        if (replies.empty())
            return FakeProvider::json(500, "{\"error\":{\"message\":\"no reply left\"}}");
        FakeProvider::Answer next = replies.front();
        replies.pop_front();
        return next;
    }

    Provider m_provider;
    QString m_model;
};

} // namespace ChatTest
