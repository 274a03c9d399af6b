#pragma once

#include <QDebug>
#include <QString>
#include <QUuid>

// A shell command of the agent waiting for the user's approval, and the folder it would run in.
struct CommandRequest
{
    QUuid id;
    QString command;
    QString folder;

    friend bool operator==(const CommandRequest &, const CommandRequest &) = default;
};

inline QDebug operator<<(QDebug debug, const CommandRequest &request)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "CommandRequest(" << request.command << ", " << request.folder << ")";
    return debug;
}
