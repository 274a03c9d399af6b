# After AgentToolsTests.cmake, whose fake host these tests use.
tolvan_test(tst_mcprequest SOURCES ${TOLVAN_FOLDER}/tst_mcprequest.cpp LIBS wexacore_mcp)
tolvan_test(tst_mcpprotocol
    SOURCES ${TOLVAN_FOLDER}/tst_mcpprotocol.cpp ${agent_fake_host}
    LIBS wexacore_mcp Qt6::Gui)
tolvan_test(tst_mcpserver
    SOURCES ${TOLVAN_FOLDER}/tst_mcpserver.cpp ${TOLVAN_FOLDER}/McpClient.h ${agent_fake_host}
    LIBS wexacore_mcp Qt6::Gui Qt6::Network)
