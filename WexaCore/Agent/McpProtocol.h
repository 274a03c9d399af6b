#pragma once

#include "WexaCore/Agent/ToolCaller.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class AgentHost;

// The JSON-RPC 2.0 side of the local MCP server: one message (the body of one HTTP request) in,
// the bytes of its reply out, or no reply for a notification. It answers initialize, ping,
// tools/list with the agent's tool catalogue and tools/call through the same call path as the
// in-window chat. It knows nothing of HTTP, connections or tokens.
namespace McpProtocol {

// The one protocol version this server speaks.
inline constexpr auto protocolVersion = "2025-06-18";
// The name the server gives itself in serverInfo.
inline constexpr auto serverName = "Tolvan";

// The reply to one message, or nullopt when it gets none. Runs on the main thread, where the
// host lives; the host must outlive the call. Never throws: every problem is an error reply, a
// failing tool a result with isError true. `version` goes into serverInfo; a tool call runs for
// `caller`.
QCoro::Task<std::optional<QByteArray>> respond(
    QByteArray body, AgentHost *host, QString version, ToolCaller caller);

// The success reply for an id and a result object, encoded.
QByteArray reply(const QJsonValue &id, const QJsonObject &result);
// The error reply for an id, a code and a message, encoded; its error has no data member.
QByteArray error(const QJsonValue &id, int code, const QString &message);
// Compact JSON with keys sorted at every level and "/" not escaped.
QByteArray encode(const QJsonObject &object);

} // namespace McpProtocol
