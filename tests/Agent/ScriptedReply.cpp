/*
 * Builds the whole body of a streamed reply as server-sent events. sse() picks a builder by the
 * provider's shape, and each builder walks the same script and appends events framed by event().
 * The builders keep no state between calls, so one script can be written in several shapes. They
 * differ in how a call's arguments travel, how blocks are numbered and where the stop reason sits.
 */
#include "ScriptedReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// An empty line ends an event, hence the two newlines. Compact JSON escapes line breaks inside
// strings, so one data line is enough whatever the text holds.
QByteArray event(const QJsonObject &data, const QByteArray &name = {})
{
    const QByteArray line = "data: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
    return name.isEmpty() ? line : "event: " + name + "\n" + line;
}

// Text that is not a JSON object gives an empty object here, not an error.
QJsonObject argumentsObject(const QString &arguments)
{
    return QJsonDocument::fromJson(arguments.toUtf8()).object();
}

QByteArray openAI(const ScriptedReply &reply)
{
    // The finish reason is a QJsonValue so that chunks before the last can carry an explicit null.
    const auto chunk = [](const QJsonObject &delta, const QJsonValue &finish) {
        return event({{"id", "chatcmpl-1"}, {"object", "chat.completion.chunk"},
            {"choices",
                QJsonArray {
                    QJsonObject {{"index", 0}, {"delta", delta}, {"finish_reason", finish}}}}});
    };
    QByteArray body = chunk({{"role", "assistant"}, {"content", ""}}, QJsonValue::Null);
    for (const QString &piece : reply.pieces)
        body += chunk({{"content", piece}}, QJsonValue::Null);
    // Each call goes out whole in one chunk, with its arguments still a string. The index is what
    // tells parallel calls apart.
    for (qsizetype i = 0; i < reply.calls.size(); ++i) {
        const ScriptedReply::Call &call = reply.calls.at(i);
        body += chunk(
            {{"tool_calls",
                QJsonArray {QJsonObject {{"index", int(i)}, {"id", call.id}, {"type", "function"},
                    {"function",
                        QJsonObject {{"name", call.name}, {"arguments", call.arguments}}}}}}},
            QJsonValue::Null);
    }
    // A scripted stop reason wins; otherwise a reply with two calls ends in "tool_calls" and one
    // with text alone in "stop".
    const QString finish = !reply.stopReason.isEmpty() ? reply.stopReason
        : reply.calls.isEmpty()                        ? QStringLiteral("stop")
                                                       : QStringLiteral("tool_calls");
    // The end mark is not JSON, so it is written by hand and not through event().
    return body + chunk({}, finish) + "data: [DONE]\n\n";
}

QByteArray anthropic(const ScriptedReply &reply)
{
    QByteArray body = event({{"type", "message_start"},
                                {"message",
                                    QJsonObject {{"id", "msg_1"}, {"type", "message"},
                                        {"role", "assistant"}, {"content", QJsonArray()}}}},
        "message_start");
    // Text and calls share one block count: with text and two calls the blocks are 0, 1 and 2, and
    // without text the calls start at 0.
    int index = 0;
    if (!reply.pieces.isEmpty()) {
        body += event({{"type", "content_block_start"}, {"index", index},
                          {"content_block", QJsonObject {{"type", "text"}, {"text", ""}}}},
            "content_block_start");
        for (const QString &piece : reply.pieces) {
            body += event({{"type", "content_block_delta"}, {"index", index},
                              {"delta", QJsonObject {{"type", "text_delta"}, {"text", piece}}}},
                "content_block_delta");
        }
        body += event({{"type", "content_block_stop"}, {"index", index}}, "content_block_stop");
        ++index;
    }
    for (const ScriptedReply::Call &call : reply.calls) {
        // The block opens with an empty input; the arguments follow as a string in a single delta,
        // between this start and its stop.
        body += event({{"type", "content_block_start"}, {"index", index},
                          {"content_block",
                              QJsonObject {{"type", "tool_use"}, {"id", call.id},
                                  {"name", call.name}, {"input", QJsonObject()}}}},
            "content_block_start");
        body += event(
            {{"type", "content_block_delta"}, {"index", index},
                {"delta",
                    QJsonObject {{"type", "input_json_delta"}, {"partial_json", call.arguments}}}},
            "content_block_delta");
        body += event({{"type", "content_block_stop"}, {"index", index}}, "content_block_stop");
        ++index;
    }
    const QString stop = !reply.stopReason.isEmpty() ? reply.stopReason
        : reply.calls.isEmpty()                      ? QStringLiteral("end_turn")
                                                     : QStringLiteral("tool_use");
    body += event({{"type", "message_delta"}, {"delta", QJsonObject {{"stop_reason", stop}}}},
        "message_delta");
    return body + event({{"type", "message_stop"}}, "message_stop");
}

QByteArray gemini(const ScriptedReply &reply)
{
    // The finish reason is left out, not sent as null, while it is empty.
    const auto chunk = [](const QJsonArray &parts, const QString &finish) {
        QJsonObject candidate {
            {"content", QJsonObject {{"parts", parts}, {"role", "model"}}}, {"index", 0}};
        if (!finish.isEmpty())
            candidate.insert("finishReason", finish);
        return event({{"candidates", QJsonArray {candidate}}});
    };
    QByteArray body;
    for (const QString &piece : reply.pieces)
        body += chunk({QJsonObject {{"text", piece}}}, {});
    QJsonArray calls;
    for (const ScriptedReply::Call &call : reply.calls) {
        // This shape carries arguments as an object, so the scripted text is parsed first.
        QJsonObject function {{"name", call.name}, {"args", argumentsObject(call.arguments)}};
        if (!call.id.isEmpty())
            function.insert("id", call.id);
        QJsonObject part {{"functionCall", function}};
        // The list is still empty only for the first call, so of several calls just that one
        // carries a signature.
        if (calls.isEmpty())
            part.insert("thoughtSignature", "c2lnLTE=");
        calls.append(part);
    }
    const QString finish = reply.stopReason.isEmpty() ? QStringLiteral("STOP") : reply.stopReason;
    // The calls travel together in the chunk that also carries the finish reason; without calls
    // its parts are an empty array.
    return body + chunk(calls, finish);
}

} // namespace

QByteArray ScriptedReply::sse(Provider provider) const
{
    switch (provider.shape()) {
    case Provider::Shape::anthropic:
        return anthropic(*this);
    case Provider::Shape::gemini:
        return gemini(*this);
    // Shapes without a case of their own are written in the OpenAI form.
    default:
        return openAI(*this);
    }
}
