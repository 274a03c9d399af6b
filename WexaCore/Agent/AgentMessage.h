#pragma once

#include "WexaCore/Agent/AgentAttachment.h"
#include "WexaCore/Agent/AgentToolCall.h"
#include "WexaCore/Providers/ChatTurn.h"

#include <QDebug>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One stored message of a chat thread. A tool's answer has no message of its own: it lives in
// the result of its call inside the assistant message.
struct AgentMessage
{
    enum class Role { user, assistant };

    QUuid id;
    Role role = Role::user;
    // What the user typed, or the assistant's reply as it streamed in.
    QString text;
    // The tool calls of an assistant message, in the order the model made them.
    QList<AgentToolCall> calls;
    // The failure text of a failure message, or a note of the agent loop.
    std::optional<QString> note;
    bool isError = false;
    // The files the user attached to a user message.
    QList<AgentAttachment> attachments;

    // Fresh messages: a new id, that role and text, nothing else.
    static AgentMessage user(QString text);
    static AgentMessage assistant(QString text);
    // An assistant message that reports a failure: empty text, the failure as its note.
    static AgentMessage failure(QString text);

    // The message as a model sees it. A user message is one turn of its text followed by its
    // attachments' lines (pictures travel as separate turns); an assistant message is its turn
    // with the answered calls, then one tool turn per answered call. A failure message, and an
    // assistant message with neither text nor an answered call, yield nothing; a call that never
    // ran is left out.
    QList<ChatTurn> turns() const;

    static QString roleName(Role role);
    static std::optional<Role> roleFromName(QStringView name);

    // Every key but "note" is always written.
    QJsonObject toJson() const;
    // "role" is required; a missing "id" reads as a fresh UUID, a missing text as empty, missing
    // lists as empty, a missing "isError" as false and a missing "note" as none. An unknown role,
    // an id that is no UUID or a value of the wrong type fails the read, with `error` set to a
    // fragment that says which; other keys are ignored.
    static std::optional<AgentMessage> fromJson(
        const QJsonObject &object, QString *error = nullptr);

    friend bool operator==(const AgentMessage &, const AgentMessage &) = default;
};

QDebug operator<<(QDebug debug, const AgentMessage &message);
