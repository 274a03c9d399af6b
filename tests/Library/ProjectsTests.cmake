tolvan_test(tst_library SOURCES ${TOLVAN_FOLDER}/tst_library.cpp LIBS wexacore_library)
tolvan_test(tst_projectlist SOURCES ${TOLVAN_FOLDER}/tst_projectlist.cpp LIBS wexacore_library)
tolvan_test(tst_projectnames SOURCES ${TOLVAN_FOLDER}/tst_projectnames.cpp LIBS wexacore_library)
tolvan_test(tst_projectgroups SOURCES ${TOLVAN_FOLDER}/tst_projectgroups.cpp LIBS wexacore_library)
