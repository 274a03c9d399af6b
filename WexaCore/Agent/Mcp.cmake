# The local MCP server: the JSON-RPC protocol over the agent's tools, the HTTP request reader, the
# token file and the loopback listener. Networking on the main thread; no window.
tolvan_core_library(wexacore_mcp
    SOURCES
        ${TOLVAN_FOLDER}/MCPServer.cpp ${TOLVAN_FOLDER}/MCPServer.h
        ${TOLVAN_FOLDER}/McpConnection.cpp ${TOLVAN_FOLDER}/McpConnection.h
        ${TOLVAN_FOLDER}/McpProtocol.cpp ${TOLVAN_FOLDER}/McpProtocol.h
        ${TOLVAN_FOLDER}/McpRequest.cpp ${TOLVAN_FOLDER}/McpRequest.h
        ${TOLVAN_FOLDER}/McpToken.cpp ${TOLVAN_FOLDER}/McpToken.h
    DEPENDS wexacore_agenttools wexacore_support Qt6::Network QCoro6::Core
)
