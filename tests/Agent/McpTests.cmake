# After AgentToolsTests.cmake, whose fake host these tests use.
tolvan_test(tst_mcprequest SOURCES ${TOLVAN_FOLDER}/tst_mcprequest.cpp LIBS wexacore_mcp)
tolvan_test(tst_mcpprotocol
    SOURCES ${TOLVAN_FOLDER}/tst_mcpprotocol.cpp
    LIBS agent_fake_host wexacore_mcp Qt6::Gui)
tolvan_test(tst_mcpserver
    SOURCES ${TOLVAN_FOLDER}/tst_mcpserver.cpp ${TOLVAN_FOLDER}/McpClient.h
    LIBS agent_fake_host wexacore_mcp Qt6::Gui Qt6::Network)
# A flood of connections that never finish a request, in a process of its own.
add_executable(mcp_flood ${TOLVAN_FOLDER}/mcp_flood.cpp ${TOLVAN_FOLDER}/McpFlood.h)
set_target_properties(mcp_flood PROPERTIES AUTOMOC OFF)
tolvan_use_peer(mcp_flood TEST tst_mcpserver DEFINE TOLVAN_MCP_FLOOD)

# The official MCP TypeScript SDK client (tests/Agent/mcp-client, installed by make deps) against
# the real server over the fake host, which a small program of ours serves.
add_executable(mcp_test_server ${TOLVAN_FOLDER}/mcp_test_server.cpp)
target_include_directories(mcp_test_server PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(mcp_test_server PRIVATE agent_fake_host wexacore_mcp Qt6::Gui Qt6::Test)
target_compile_definitions(mcp_test_server PRIVATE TOLVAN_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
tolvan_test(tst_mcpinterop SOURCES ${TOLVAN_FOLDER}/tst_mcpinterop.cpp LIBS wexacore_mcp TIMEOUT 120)
tolvan_use_peer(mcp_test_server TEST tst_mcpinterop DEFINE TOLVAN_MCP_TEST_SERVER)
