#pragma once

#include "WexaCore/Agent/ToolCaller.h"

#include <QDebug>
#include <QString>
#include <QUuid>

// The agent's rewrite of a script whose editing switch is off, waiting for the user's approval:
// the script, how many lines it adds and removes (at least 1), and who asked.
struct WriteRequest
{
    QUuid id;
    QString script;
    int changed = 1;
    ToolCaller::Kind asker = ToolCaller::Kind::chat;

    friend bool operator==(const WriteRequest &, const WriteRequest &) = default;
};

inline QDebug operator<<(QDebug debug, const WriteRequest &request)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "WriteRequest(" << request.script << ", " << request.changed << ", "
                    << (request.asker == ToolCaller::Kind::chat ? "chat" : "MCP client") << ")";
    return debug;
}
