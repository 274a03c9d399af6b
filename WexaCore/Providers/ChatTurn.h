#pragma once

#include "WexaCore/Meshes/ToolImage.h"
#include "WexaCore/Providers/ToolCall.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One turn of a provider-neutral conversation.
struct ChatTurn
{
    enum class Role { system, user, assistant, tool };

    Role role = Role::user;
    // May be empty, for example an assistant turn that only calls tools.
    QString text;
    // The tool calls the model made in this turn; empty except in assistant turns.
    QList<ToolCall> calls;
    // For a tool turn, the id of the call it answers.
    std::optional<QString> callID;
    // For a tool turn, the name of the tool whose result it carries.
    std::optional<QString> name;
    std::optional<ToolImage> image;
    // For a tool turn, whether the tool failed: the APIs that can flag a result as an error
    // (Anthropic's is_error, Gemini's "error" response) are told so.
    bool failed = false;

    static ChatTurn system(QString text) { return {Role::system, std::move(text), {}, {}, {}, {}}; }
    static ChatTurn user(QString text) { return {Role::user, std::move(text), {}, {}, {}, {}}; }
    // A tool turn carrying the result of a call: it keeps the call's id and name.
    static ChatTurn answer(QString result, const ToolCall &call, bool failed = false)
    {
        return {Role::tool, std::move(result), {}, call.id, call.name, {}, failed};
    }

    static QString roleName(Role role);
    static std::optional<Role> roleFromName(QStringView name);

    QJsonObject toJson() const;
    // role, text and calls are required; an unknown role fails the read. "failed" is written
    // only when set, and read as false when missing.
    static std::optional<ChatTurn> fromJson(const QJsonObject &object);

    friend bool operator==(const ChatTurn &, const ChatTurn &) = default;
};
