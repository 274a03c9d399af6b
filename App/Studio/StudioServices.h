#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// The services the window model drives but does not make itself. Each arrives with its own
// subsystem; until then the window model holds none and the operations that would use one do
// nothing. They are owned elsewhere and outlive the window model.

// The local MCP server, as far as the window keeps it in line with its settings.
class McpService
{
public:
    virtual ~McpService() = default;
    virtual bool running() const = 0;
    virtual quint16 port() const = 0;
    // Stops a running listener first; tries the port and the ones after it. Never throws.
    virtual QCoro::Task<> start(quint16 preferredPort) = 0;
    virtual void stop() = 0;
};
