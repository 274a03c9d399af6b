tolvan_test(tst_stagepick SOURCES ${TOLVAN_FOLDER}/tst_stagepick.cpp LIBS wexacore_pick)
tolvan_test(tst_measuremark SOURCES ${TOLVAN_FOLDER}/tst_measuremark.cpp LIBS wexacore_pick)
tolvan_test(tst_triangletree SOURCES ${TOLVAN_FOLDER}/tst_triangletree.cpp LIBS wexacore_pick)
