tolvan_test(tst_textdiff SOURCES ${TOLVAN_FOLDER}/tst_textdiff.cpp LIBS wexacore_agentbasics)
