#pragma once

// Tool calls as the agent records them, running, answered or failed, for the chat's view tests.

#include "WexaCore/Agent/AgentToolCall.h"

namespace ChatCallViews {

inline AgentToolCall running(const QString &id, const QString &name, const QString &arguments)
{
    AgentToolCall call;
    call.id = id;
    call.name = name;
    call.arguments = arguments;
    return call;
}

inline AgentToolCall answered(const AgentToolCall &call, const QString &result, bool failed = false)
{
    AgentToolCall done = call;
    done.result = result;
    done.failed = failed;
    return done;
}

} // namespace ChatCallViews
