#pragma once

#include "WexaCore/Providers/ToolSpec.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>

// The fixed vocabulary of the agent: 28 tools, each a name, a description written for the model
// and a JSON schema of its arguments. Providers get it as ToolSpec values, the MCP server hands
// the definitions out unchanged, and the dispatcher runs calls by these names. Plain data built
// afresh on every call, so any thread may read it.
namespace AgentTools {

// The 28 definitions in catalogue order, each an object with exactly the keys "name",
// "description" and "inputSchema".
QJsonArray definitions();

// One ToolSpec per definition, in the same order; the schema is compact JSON with sorted keys.
QList<ToolSpec> specs();

// The names of the definitions, in catalogue order.
QStringList names();

// The views the stage is rendered from for the agent, in this order; "iso" is the default.
QStringList views();

} // namespace AgentTools
