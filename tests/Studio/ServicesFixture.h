#pragma once

// The services' settings over a home of their own, read as the window reads them when it starts,
// and the real MCP server they keep in line with them, whose host is a library of script files
// in that home: what the panes of the services are tested over.

#include "Agent/BasicHost.h"
#include "Studio/StudioFixture.h"

#include "App/Studio/ServiceSettings.h"
#include "App/Studio/SettingsWriter.h"

#include "WexaCore/Agent/MCPServer.h"
#include "WexaCore/Usage/Telemetry.h"

namespace StudioTest {

struct Services
{
    Home home;
    SettingsWriter settings {&home.defaults()};
    BasicHost host {home.path(QStringLiteral("Documents/Tolvan")),
        home.path(QStringLiteral(".local/share/Tolvan"))};
    MCPServer mcp;
    // Counts are never recorded: no endpoint is configured.
    ServiceSettings services {settings, mcp, host, Telemetry({}), false};

    Services() { services.readSettings(); }
};

} // namespace StudioTest
