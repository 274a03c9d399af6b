tolvan_test(tst_projectbrief SOURCES ${TOLVAN_FOLDER}/tst_projectbrief.cpp LIBS wexacore_agentprompt)
tolvan_test(tst_agentprompt SOURCES ${TOLVAN_FOLDER}/tst_agentprompt.cpp LIBS wexacore_agentprompt)
tolvan_test(tst_fixrequest SOURCES ${TOLVAN_FOLDER}/tst_fixrequest.cpp LIBS wexacore_agentprompt)
