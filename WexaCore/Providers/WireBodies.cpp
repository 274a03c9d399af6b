// The three body builders of the wire encodings.

#include "WexaCore/Providers/WireBodies.h"

#include "WexaCore/Providers/WireGeminiSchema.h"
#include "WexaCore/Support/Json.h"

#include <QJsonArray>
#include <QStringList>

namespace WireBodies {

namespace {

const QJsonObject objectSchema {{QStringLiteral("type"), QStringLiteral("object")}};

QString systemText(const QList<ChatTurn> &turns)
{
    QStringList texts;
    for (const ChatTurn &turn : turns) {
        if (turn.role == ChatTurn::Role::system)
            texts.append(turn.text);
    }
    return texts.join(QStringLiteral("\n\n"));
}

QJsonObject openAIMessage(const ChatTurn &turn)
{
    switch (turn.role) {
    case ChatTurn::Role::system:
    case ChatTurn::Role::user: {
        const QString role = ChatTurn::roleName(turn.role);
        if (!turn.image)
            return {{QStringLiteral("role"), role}, {QStringLiteral("content"), turn.text}};
        const QString dataURL = QStringLiteral("data:") + turn.image->mimeType
            + QStringLiteral(";base64,") + turn.image->base64;
        const QJsonArray parts {QJsonObject {{QStringLiteral("type"), QStringLiteral("text")},
                                    {QStringLiteral("text"), turn.text}},
            QJsonObject {{QStringLiteral("type"), QStringLiteral("image_url")},
                {QStringLiteral("image_url"), QJsonObject {{QStringLiteral("url"), dataURL}}}}};
        return {{QStringLiteral("role"), role}, {QStringLiteral("content"), parts}};
    }
    case ChatTurn::Role::assistant: {
        QJsonObject message {{QStringLiteral("role"), QStringLiteral("assistant")},
            {QStringLiteral("content"), turn.text}};
        if (!turn.calls.isEmpty()) {
            QJsonArray calls;
            for (const ToolCall &call : turn.calls) {
                calls.append(QJsonObject {{QStringLiteral("id"), call.id},
                    {QStringLiteral("type"), QStringLiteral("function")},
                    {QStringLiteral("function"),
                        QJsonObject {{QStringLiteral("name"), call.name},
                            {QStringLiteral("arguments"), call.arguments}}}});
            }
            message.insert(QStringLiteral("tool_calls"), calls);
        }
        return message;
    }
    case ChatTurn::Role::tool:
        return {{QStringLiteral("role"), QStringLiteral("tool")},
            {QStringLiteral("tool_call_id"), turn.callID.value_or(QString())},
            {QStringLiteral("content"), turn.text}};
    }
    Q_UNREACHABLE();
}

QJsonObject message(const QString &role, const QString &key, const QJsonArray &items)
{
    return {{QStringLiteral("role"), role}, {key, items}};
}

// Appends a message, except that the results of several calls of one reply go together into
// one message, as both APIs document for parallel calls (Gemini refuses them split apart).
void appendMessage(QJsonArray &messages, const QString &role, const QString &key,
    const QJsonArray &items, bool isToolResult, bool &lastWasToolResult)
{
    if (isToolResult && lastWasToolResult && !messages.isEmpty()) {
        QJsonObject last = messages.last().toObject();
        QJsonArray merged = last.value(key).toArray();
        for (const QJsonValue &item : items)
            merged.append(item);
        last.insert(key, merged);
        messages.replace(messages.size() - 1, last);
    } else {
        messages.append(message(role, key, items));
    }
    lastWasToolResult = isToolResult;
}

QJsonArray anthropicBlocks(const ChatTurn &turn)
{
    const auto textBlock = [](const QString &text) {
        return QJsonObject {
            {QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
    };
    QJsonArray blocks;
    switch (turn.role) {
    case ChatTurn::Role::system:
        break;
    case ChatTurn::Role::user:
        // The API refuses an empty text block, so a picture sent without words goes alone.
        if (!turn.image || !turn.text.isEmpty())
            blocks.append(textBlock(turn.text));
        if (turn.image) {
            blocks.append(QJsonObject {{QStringLiteral("type"), QStringLiteral("image")},
                {QStringLiteral("source"),
                    QJsonObject {{QStringLiteral("type"), QStringLiteral("base64")},
                        {QStringLiteral("media_type"), turn.image->mimeType},
                        {QStringLiteral("data"), turn.image->base64}}}});
        }
        break;
    case ChatTurn::Role::assistant:
        if (!turn.text.isEmpty())
            blocks.append(textBlock(turn.text));
        for (const ToolCall &call : turn.calls) {
            blocks.append(QJsonObject {{QStringLiteral("type"), QStringLiteral("tool_use")},
                {QStringLiteral("id"), call.id}, {QStringLiteral("name"), call.name},
                {QStringLiteral("input"), objectOr(call.arguments, {})}});
        }
        break;
    case ChatTurn::Role::tool: {
        QJsonObject result {{QStringLiteral("type"), QStringLiteral("tool_result")},
            {QStringLiteral("tool_use_id"), turn.callID.value_or(QString())},
            {QStringLiteral("content"), turn.text}};
        if (turn.failed)
            result.insert(QStringLiteral("is_error"), true);
        blocks.append(result);
        break;
    }
    }
    return blocks;
}

QJsonArray geminiParts(const ChatTurn &turn)
{
    QJsonArray parts;
    switch (turn.role) {
    case ChatTurn::Role::system:
        break;
    case ChatTurn::Role::user:
        parts.append(QJsonObject {{QStringLiteral("text"), turn.text}});
        if (turn.image) {
            parts.append(QJsonObject {{QStringLiteral("inline_data"),
                QJsonObject {{QStringLiteral("mime_type"), turn.image->mimeType},
                    {QStringLiteral("data"), turn.image->base64}}}});
        }
        break;
    case ChatTurn::Role::assistant:
        if (!turn.text.isEmpty())
            parts.append(QJsonObject {{QStringLiteral("text"), turn.text}});
        for (qsizetype i = 0; i < turn.calls.size(); ++i) {
            const ToolCall &call = turn.calls.at(i);
            QJsonObject function {{QStringLiteral("name"), call.name},
                {QStringLiteral("args"), objectOr(call.arguments, {})}};
            // The id ties the call to its functionResponse, which carries it back.
            if (!call.id.isEmpty())
                function.insert(QStringLiteral("id"), call.id);
            QJsonObject part {{QStringLiteral("functionCall"), function}};
            // Gemini checks the signature of the first call of a turn; a history made
            // elsewhere has none, and this documented value lets it through.
            if (call.signature)
                part.insert(QStringLiteral("thoughtSignature"), *call.signature);
            else if (i == 0)
                part.insert(QStringLiteral("thoughtSignature"),
                    QStringLiteral("skip_thought_signature_validator"));
            parts.append(part);
        }
        break;
    case ChatTurn::Role::tool: {
        // Gemini reads a response's "error" key as the failure of the call.
        QJsonObject response {{QStringLiteral("name"), turn.name.value_or(QString())},
            {QStringLiteral("response"),
                QJsonObject {{turn.failed ? QStringLiteral("error") : QStringLiteral("result"),
                    turn.text}}}};
        if (turn.callID && !turn.callID->isEmpty())
            response.insert(QStringLiteral("id"), *turn.callID);
        parts.append(QJsonObject {{QStringLiteral("functionResponse"), response}});
        break;
    }
    }
    return parts;
}

} // namespace

QJsonObject openAI(
    const QString &model, const QList<ChatTurn> &turns, const QList<ToolSpec> &tools, bool stream)
{
    QJsonArray messages;
    for (const ChatTurn &turn : turns)
        messages.append(openAIMessage(turn));
    if (messages.isEmpty()) {
        messages.append(QJsonObject {{QStringLiteral("role"), QStringLiteral("user")},
            {QStringLiteral("content"), QStringLiteral("Hello")}});
    }
    QJsonObject body {{QStringLiteral("model"), model}, {QStringLiteral("messages"), messages},
        {QStringLiteral("stream"), stream}};
    if (!tools.isEmpty()) {
        QJsonArray declarations;
        for (const ToolSpec &tool : tools) {
            declarations.append(QJsonObject {{QStringLiteral("type"), QStringLiteral("function")},
                {QStringLiteral("function"),
                    QJsonObject {{QStringLiteral("name"), tool.name},
                        {QStringLiteral("description"), tool.description},
                        {QStringLiteral("parameters"), objectOr(tool.schema, objectSchema)}}}});
        }
        body.insert(QStringLiteral("tools"), declarations);
    }
    return body;
}

QJsonObject anthropic(const QString &model, const QList<ChatTurn> &turns,
    const QList<ToolSpec> &tools, bool stream, std::optional<int> maxOutput)
{
    QJsonArray messages;
    bool lastWasToolResult = false;
    for (const ChatTurn &turn : turns) {
        if (turn.role == ChatTurn::Role::system)
            continue;
        const bool isToolResult = turn.role == ChatTurn::Role::tool;
        const QString role = turn.role == ChatTurn::Role::assistant ? QStringLiteral("assistant")
                                                                    : QStringLiteral("user");
        appendMessage(messages, role, QStringLiteral("content"), anthropicBlocks(turn),
            isToolResult, lastWasToolResult);
    }
    QJsonObject body {{QStringLiteral("model"), model},
        {QStringLiteral("max_tokens"), maxOutput.value_or(fallbackOutput(model))},
        {QStringLiteral("messages"), messages}, {QStringLiteral("stream"), stream}};
    const QString system = systemText(turns);
    if (!system.isEmpty())
        body.insert(QStringLiteral("system"), system);
    if (!tools.isEmpty()) {
        QJsonArray declarations;
        for (const ToolSpec &tool : tools) {
            declarations.append(QJsonObject {{QStringLiteral("name"), tool.name},
                {QStringLiteral("description"), tool.description},
                {QStringLiteral("input_schema"), objectOr(tool.schema, objectSchema)}});
        }
        body.insert(QStringLiteral("tools"), declarations);
    }
    return body;
}

QJsonObject gemini(const QList<ChatTurn> &turns, const QList<ToolSpec> &tools)
{
    QJsonArray contents;
    bool lastWasToolResult = false;
    for (const ChatTurn &turn : turns) {
        if (turn.role == ChatTurn::Role::system)
            continue;
        const bool isToolResult = turn.role == ChatTurn::Role::tool;
        const QString role = turn.role == ChatTurn::Role::assistant ? QStringLiteral("model")
                                                                    : QStringLiteral("user");
        appendMessage(contents, role, QStringLiteral("parts"), geminiParts(turn), isToolResult,
            lastWasToolResult);
    }
    QJsonObject body {{QStringLiteral("contents"), contents}};
    const QString system = systemText(turns);
    if (!system.isEmpty()) {
        body.insert(QStringLiteral("systemInstruction"),
            QJsonObject {{QStringLiteral("parts"),
                QJsonArray {QJsonObject {{QStringLiteral("text"), system}}}}});
    }
    if (!tools.isEmpty()) {
        QJsonArray declarations;
        for (const ToolSpec &tool : tools) {
            declarations.append(QJsonObject {{QStringLiteral("name"), tool.name},
                {QStringLiteral("description"), tool.description},
                {QStringLiteral("parameters"),
                    WireGeminiSchema::reduced(objectOr(tool.schema, objectSchema))}});
        }
        body.insert(QStringLiteral("tools"),
            QJsonArray {QJsonObject {{QStringLiteral("functionDeclarations"), declarations}}});
    }
    return body;
}

int fallbackOutput(const QString &model)
{
    const QString lower = model.toLower();
    if (lower.contains(QStringLiteral("claude-3-haiku")))
        return 4096;
    if (lower.contains(QStringLiteral("claude-3")))
        return 8192;
    return 64000;
}

QJsonObject objectOr(const QString &json, const QJsonObject &fallback)
{
    return Json::parseObject(json.toUtf8()).value_or(fallback);
}

} // namespace WireBodies
