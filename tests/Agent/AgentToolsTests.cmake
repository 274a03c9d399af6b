tolvan_test(tst_toolcatalogue SOURCES ${TOLVAN_FOLDER}/tst_toolcatalogue.cpp LIBS wexacore_agenttools)
