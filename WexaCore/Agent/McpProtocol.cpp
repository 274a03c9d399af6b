/*
 * Turns one JSON-RPC message into the bytes of its reply, or into nothing when none is due.
 * respond() parses the body, picks the branch for the method and, for a tool call, suspends in
 * callTool() until the tool has ended. Two kinds of failure stay apart: a message that cannot be
 * acted on gets an error object, while a tool that fails gives an ordinary result marked isError.
 * McpConnection sends any reply, errors included, with status 200, and no reply as 202.
 */
#include "WexaCore/Agent/McpProtocol.h"

#include "WexaCore/Agent/ToolCatalogue.h"
#include "WexaCore/Agent/ToolDispatch.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <exception>

namespace {

QJsonObject textItem(const QString &text)
{
    return {{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
}

QJsonObject toolResult(const QJsonArray &content, bool isError)
{
    return {{QStringLiteral("content"), content}, {QStringLiteral("isError"), isError}};
}

QJsonObject initializeResult(const QString &version)
{
    // False agrees with the list cached in respond(): the tools stay the same while the program
    // runs, so no notice of a change is promised.
    const QJsonObject tools {{QStringLiteral("listChanged"), false}};
    return {
        {QStringLiteral("protocolVersion"), QLatin1String(McpProtocol::protocolVersion)},
        {QStringLiteral("capabilities"), QJsonObject {{QStringLiteral("tools"), tools}}},
        {QStringLiteral("serverInfo"),
            QJsonObject {{QStringLiteral("name"), QLatin1String(McpProtocol::serverName)},
                {QStringLiteral("version"), version}}},
    };
}

// Runs one tool; its failure becomes the result's only text, with isError true.
QCoro::Task<QJsonObject> callTool(
    QString name, QJsonObject arguments, AgentHost *host, ToolCaller caller)
{
    // Filled by whichever handler runs. Success returns from inside the try, so the last line is
    // reached only after a failure.
    QString failure;
    try {
        // Both the call and the await sit inside the try, so an exception is caught whether it
        // comes at once or after a suspension.
        auto calling = AgentTools::callWithImage(name, arguments, host, std::move(caller));
        const ToolAnswer answer = co_await std::move(calling);
        QJsonArray content {textItem(answer.text)};
        if (answer.image)
            content.append(QJsonObject {{QStringLiteral("type"), QStringLiteral("image")},
                {QStringLiteral("data"), answer.image->base64},
                {QStringLiteral("mimeType"), answer.image->mimeType}});
        co_return toolResult(content, false);
    } catch (const TolvanError &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    co_return toolResult(QJsonArray {textItem(failure)}, true);
}

// The success reply around a result already encoded: the keys id, jsonrpc and result in their
// sorted order, as encode() would write the whole object.
QByteArray encodedReply(const QJsonValue &id, const QByteArray &result)
{
    // The result is pasted in as it stands, so it must already be one complete JSON value. An id
    // of 7 with an empty result gives {"id":7,"jsonrpc":"2.0","result":{}}.
    return "{\"id\":" + Json::compact(id) + ",\"jsonrpc\":\"2.0\",\"result\":" + result + '}';
}

bool isSilentNotification(const QString &method)
{
    return method == QLatin1String("notifications/initialized")
        || method == QLatin1String("notifications/cancelled")
        || method == QLatin1String("notifications/roots/list_changed");
}

} // namespace

QByteArray McpProtocol::encode(const QJsonObject &object)
{
    return Json::compact(object);
}

QByteArray McpProtocol::reply(const QJsonValue &id, const QJsonObject &result)
{
    return encodedReply(id, encode(result));
}

QByteArray McpProtocol::error(const QJsonValue &id, int code, const QString &message)
{
    const QJsonObject error {{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
    return encode({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), id},
        {QStringLiteral("error"), error}});
}

QCoro::Task<std::optional<QByteArray>> McpProtocol::respond(
    QByteArray body, AgentHost *host, QString version, ToolCaller caller)
{
    QJsonParseError parsing;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parsing);
    // A batch, being an array, is refused here too: [{}] parses but is not an object. The id is
    // null because none could be read.
    if (parsing.error != QJsonParseError::NoError || !document.isObject())
        co_return error(QJsonValue::Null, -32700,
            QStringLiteral("That is not JSON-RPC. Send one JSON object."));
    const QJsonObject message = document.object();

    // A message without an id member is a notification; an id of null is still an id.
    const bool isNotification = !message.contains(QStringLiteral("id"));
    const QJsonValue id
        = isNotification ? QJsonValue(QJsonValue::Null) : message.value(QStringLiteral("id"));
    const QJsonValue methodValue = message.value(QStringLiteral("method"));
    if (!methodValue.isString())
        co_return error(id, -32600, QStringLiteral("No method."));
    const QString method = methodValue.toString();
    // Missing params, or params that are not an object, become an empty object. A tools/call
    // without them therefore fails at the name check with -32602.
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();

    if (method == QLatin1String("initialize"))
        co_return reply(id, initializeResult(version));
    // Tested before the general notification case below, so these known methods end here with no
    // reply.
    if (isSilentNotification(method))
        co_return std::nullopt;
    if (method == QLatin1String("ping"))
        co_return reply(id, QJsonObject());
    if (method == QLatin1String("tools/list")) {
        // The catalogue is fixed for the life of the program, and clients list it often.
        static const QByteArray tools
            = encode({{QStringLiteral("tools"), AgentTools::definitions()}});
        // Only the id differs between clients, so the stored bytes are wrapped directly; reply()
        // would need the object and encode the whole catalogue again.
        co_return encodedReply(id, tools);
    }
    if (method == QLatin1String("tools/call")) {
        const QJsonValue name = params.value(QStringLiteral("name"));
        if (!name.isString())
            co_return error(id, -32602, QStringLiteral("tools/call needs a name."));
        // Missing arguments reach the tool as an empty object, leaving it to the tool to say what
        // it lacks. The caller goes along so that the running tool can be cancelled.
        auto calling = callTool(name.toString(),
            params.value(QStringLiteral("arguments")).toObject(), host, std::move(caller));
        const QJsonObject result = co_await std::move(calling);
        co_return reply(id, result);
    }
    // An unknown method without an id ends silently, since the sender expects no answer. The same
    // method with id 7 falls through to -32601 carrying that 7.
    if (isNotification)
        co_return std::nullopt;
    co_return error(id, -32601,
        QStringLiteral("No method %1. This server answers initialize, ping, tools/list and "
                       "tools/call.")
            .arg(method));
}
