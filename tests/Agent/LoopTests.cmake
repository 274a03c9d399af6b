tolvan_test_fixture(agent_loop_fixture SOURCES ${TOLVAN_FOLDER}/LoopFixture.h
    ${TOLVAN_FOLDER}/ScriptedReply.cpp ${TOLVAN_FOLDER}/ScriptedReply.h
    LIBS wexacore_providers provider_test_server)
tolvan_test(tst_agentloop
    SOURCES ${TOLVAN_FOLDER}/tst_agentloop.cpp
    LIBS agent_loop_fixture wexacore_agentloop Qt6::Network)
tolvan_test(tst_agentfailure
    SOURCES ${TOLVAN_FOLDER}/tst_agentfailure.cpp
    LIBS agent_loop_fixture wexacore_agentloop Qt6::Network)
tolvan_test(tst_agentcontext
    SOURCES ${TOLVAN_FOLDER}/tst_agentcontext.cpp ${TOLVAN_FOLDER}/RecordsPrint.h
    LIBS agent_loop_fixture wexacore_agentloop Qt6::Network)
