#pragma once

#include "WexaCore/Providers/ToolCall.h"

#include <QDebug>
#include <QString>

#include <variant>

// One streamed event of a reply: a piece of text to append in order, or one whole tool call.
struct ChatEvent
{
    std::variant<QString, ToolCall> value;

    static ChatEvent text(QString piece) { return {std::move(piece)}; }
    static ChatEvent call(ToolCall call) { return {std::move(call)}; }

    bool isText() const { return std::holds_alternative<QString>(value); }
    const QString *textPiece() const { return std::get_if<QString>(&value); }
    const ToolCall *toolCall() const { return std::get_if<ToolCall>(&value); }

    friend bool operator==(const ChatEvent &, const ChatEvent &) = default;
};

inline QDebug operator<<(QDebug debug, const ChatEvent &event)
{
    QDebugStateSaver saver(debug);
    if (const QString *piece = event.textPiece())
        debug.nospace() << "text(" << *piece << ')';
    else
        debug.nospace() << "call(" << *event.toolCall() << ')';
    return debug;
}
