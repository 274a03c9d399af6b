tolvan_test(tst_scadformat SOURCES ${TOLVAN_FOLDER}/tst_scadformat.cpp LIBS wexacore_scripttext)
