#pragma once

#include "WexaCore/Agent/AgentToolCall.h"

#include <QDebug>
#include <QString>

#include <variant>

// One step of a running turn, as the agent loop reports it to the chat.
struct AgentUpdate
{
    // A piece of the model's reply as it streamed in.
    struct Text
    {
        QString text;
        friend bool operator==(const Text &, const Text &) = default;
    };
    // A tool call as soon as the model made it: no result, not failed.
    struct Call
    {
        AgentToolCall call;
        friend bool operator==(const Call &, const Call &) = default;
    };
    // The answer to the call with that id, as the loop clipped it, and whether the tool
    // succeeded.
    struct Result
    {
        QString id;
        QString text;
        bool ok = true;
        friend bool operator==(const Result &, const Result &) = default;
    };
    // A remark of the loop for the user.
    struct Note
    {
        QString text;
        friend bool operator==(const Note &, const Note &) = default;
    };
    // The loop's own failure text.
    struct Error
    {
        QString text;
        friend bool operator==(const Error &, const Error &) = default;
    };
    // The turn is finished.
    struct Done
    {
        friend bool operator==(const Done &, const Done &) = default;
    };

    std::variant<Text, Call, Result, Note, Error, Done> step;

    static AgentUpdate text(QString text) { return {Text {std::move(text)}}; }
    static AgentUpdate call(AgentToolCall call) { return {Call {std::move(call)}}; }
    static AgentUpdate result(QString id, QString text, bool ok)
    {
        return {Result {std::move(id), std::move(text), ok}};
    }
    static AgentUpdate note(QString text) { return {Note {std::move(text)}}; }
    static AgentUpdate error(QString text) { return {Error {std::move(text)}}; }
    static AgentUpdate done() { return {Done {}}; }

    friend bool operator==(const AgentUpdate &, const AgentUpdate &) = default;
};

QDebug operator<<(QDebug debug, const AgentUpdate &update);
