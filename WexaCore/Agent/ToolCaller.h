#pragma once

#include "WexaCore/Support/CancelFlag.h"

#include <memory>

// Who asked for one tool call: the in-window chat or an outside MCP client, and the stop of that
// asker. The tools that ask the user pass it on to the host, so a request says who it is for and
// is withdrawn once its asker has gone (a stopped chat, a client that hung up).
struct ToolCaller
{
    enum class Kind { chat, mcpClient };

    Kind kind = Kind::chat;
    // Never null; set when the asker no longer waits for the answer.
    std::shared_ptr<CancelFlag> cancel = CancelFlag::make();

    bool isCancelled() const { return cancel->isCancelled(); }
};
