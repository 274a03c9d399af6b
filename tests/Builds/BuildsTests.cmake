tolvan_test(tst_openscad SOURCES ${TOLVAN_FOLDER}/tst_openscad.cpp LIBS wexacore_builds)
tolvan_test(tst_parsecheck SOURCES ${TOLVAN_FOLDER}/tst_parsecheck.cpp LIBS wexacore_builds)
tolvan_test(tst_batchrunner SOURCES ${TOLVAN_FOLDER}/tst_batchrunner.cpp LIBS wexacore_builds)
