tolvan_test(tst_scadformat SOURCES ${TOLVAN_FOLDER}/tst_scadformat.cpp LIBS wexacore_scripttext)
tolvan_test(tst_sourcebuffer SOURCES ${TOLVAN_FOLDER}/tst_sourcebuffer.cpp LIBS wexacore_scripttext)
tolvan_test(tst_sourcesession SOURCES ${TOLVAN_FOLDER}/tst_sourcesession.cpp LIBS wexacore_scripttext)
