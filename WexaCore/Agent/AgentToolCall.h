#pragma once

#include "WexaCore/Providers/ToolCall.h"

#include <QDebug>
#include <QJsonObject>
#include <QString>

#include <optional>

// One tool call the model made inside an assistant message, kept with the chat, and later the
// tool's answer to it.
struct AgentToolCall
{
    // The call's id as the provider gave it.
    QString id;
    QString name;
    // The arguments as JSON text, exactly as the model sent them.
    QString arguments;
    // The provider's opaque signature of the call, sent back with it unchanged.
    std::optional<QString> signature;
    // The tool's answer once it has run, as the agent loop clipped it.
    std::optional<QString> result;
    bool failed = false;

    // The call as it goes back to a provider.
    ToolCall call() const { return {id, name, arguments, signature}; }
    // The arguments as a JSON object; empty when they are not one.
    QJsonObject parsed() const;
    // The one-line label of the call, chosen by tool name from its arguments.
    QString summary() const;

    QJsonObject toJson() const;
    // "id" and "name" are required texts; a missing "arguments" reads as "{}", a missing
    // "signature" or "result" as none and a missing "failed" as false. A key of the wrong type
    // fails the read, with `error` set to a fragment that names it; other keys are ignored.
    static std::optional<AgentToolCall> fromJson(
        const QJsonObject &object, QString *error = nullptr);

    friend bool operator==(const AgentToolCall &, const AgentToolCall &) = default;
};

QDebug operator<<(QDebug debug, const AgentToolCall &call);
