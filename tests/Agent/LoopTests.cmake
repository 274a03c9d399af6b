set(agent_loop_fixture ${TOLVAN_FOLDER}/LoopFixture.h ${TOLVAN_FOLDER}/ScriptedReply.cpp
    ${TOLVAN_FOLDER}/ScriptedReply.h ${PROJECT_SOURCE_DIR}/tests/Providers/FakeProvider.cpp
    ${PROJECT_SOURCE_DIR}/tests/Providers/FakeProvider.h)
tolvan_test(tst_agentloop
    SOURCES ${TOLVAN_FOLDER}/tst_agentloop.cpp ${agent_loop_fixture}
    LIBS wexacore_agentloop Qt6::Network)
tolvan_test(tst_agentfailure
    SOURCES ${TOLVAN_FOLDER}/tst_agentfailure.cpp ${agent_loop_fixture}
    LIBS wexacore_agentloop Qt6::Network)
tolvan_test(tst_agentcontext
    SOURCES ${TOLVAN_FOLDER}/tst_agentcontext.cpp ${TOLVAN_FOLDER}/RecordsPrint.h
        ${agent_loop_fixture}
    LIBS wexacore_agentloop Qt6::Network)
