tolvan_test(tst_agentrecords
    SOURCES ${TOLVAN_FOLDER}/tst_agentrecords.cpp ${TOLVAN_FOLDER}/RecordsPrint.h
    LIBS wexacore_agentrecords)
