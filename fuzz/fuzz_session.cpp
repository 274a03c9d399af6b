// Decodes any bytes as a script's chat file. What decodes must encode to a file that decodes
// to the same chat, whose labels and model turns can all be made.
#include "FuzzInput.h"

#include "WexaCore/Agent/AgentSession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<AgentSession> session = AgentSession::fromJson(fuzzInput(data, size));
    if (!session)
        return 0;
    const QByteArray written = session->toJson();
    const std::optional<AgentSession> again = AgentSession::fromJson(written);
    if (!again || again->toJson() != written)
        std::abort();
    for (const AgentMessage &message : again->messages) {
        (void)message.turns();
        for (const AgentToolCall &call : message.calls)
            (void)call.summary();
    }
    return 0;
}
