tolvan_test(tst_agentrecords
    SOURCES ${TOLVAN_FOLDER}/tst_agentrecords.cpp ${TOLVAN_FOLDER}/RecordsPrint.h
    LIBS wexacore_agentrecords)
tolvan_test(tst_attachmentstore
    SOURCES ${TOLVAN_FOLDER}/tst_attachmentstore.cpp ${TOLVAN_FOLDER}/RecordsPrint.h
    LIBS wexacore_agentfiles Qt6::Gui)
tolvan_test(tst_agentsession
    SOURCES ${TOLVAN_FOLDER}/tst_agentsession.cpp ${TOLVAN_FOLDER}/RecordsPrint.h
    LIBS wexacore_agentfiles)
