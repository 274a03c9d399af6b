# Twenty concurrent clients sending 1,000 requests to the local MCP server on the main thread,
# every reply checked and the main thread's longest stall measured, beside a bare QTcpServer
# that sends one fixed reply; then the real client's answers beside a flood of connections that
# never finish a request, beside the same without the flood.
set(mcp_fake_host "${PROJECT_SOURCE_DIR}/tests/Agent")
add_executable(bench_mcp ${TOLVAN_FOLDER}/McpBench.cpp ${TOLVAN_FOLDER}/StallProbe.h
    ${TOLVAN_FOLDER}/BenchTiming.h ${mcp_fake_host}/AgentFixture.h ${mcp_fake_host}/McpFlood.h
    ${mcp_fake_host}/BasicHost.cpp ${mcp_fake_host}/BasicHost.h
    ${mcp_fake_host}/FakeHost.cpp ${mcp_fake_host}/FakeHost.h)
target_include_directories(bench_mcp PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(bench_mcp PRIVATE wexacore_mcp Qt6::Gui Qt6::Network Qt6::Test)
# The official MCP SDK client (tests/Agent/mcp-client) is found beside the sources.
target_compile_definitions(bench_mcp PRIVATE TOLVAN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
