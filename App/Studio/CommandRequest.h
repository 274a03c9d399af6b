#pragma once

#include "WexaCore/Agent/ToolCaller.h"

#include <QDebug>
#include <QString>
#include <QUuid>

// A shell command of the agent waiting for the user's approval, the folder it would run in, and
// who asked: the chat or an outside MCP client.
struct CommandRequest
{
    QUuid id;
    QString command;
    QString folder;
    ToolCaller::Kind asker = ToolCaller::Kind::chat;

    friend bool operator==(const CommandRequest &, const CommandRequest &) = default;
};

inline QDebug operator<<(QDebug debug, const CommandRequest &request)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "CommandRequest(" << request.command << ", " << request.folder << ", "
                    << (request.asker == ToolCaller::Kind::chat ? "chat" : "MCP client") << ")";
    return debug;
}
