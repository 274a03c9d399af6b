tolvan_test(tst_projectbrief SOURCES ${TOLVAN_FOLDER}/tst_projectbrief.cpp LIBS wexacore_agentprompt)
