tolvan_test(tst_taskslot SOURCES ${TOLVAN_FOLDER}/tst_taskslot.cpp LIBS wexacore_tasks wexacore_support)
tolvan_test(tst_backgroundwork SOURCES ${TOLVAN_FOLDER}/tst_backgroundwork.cpp LIBS wexacore_tasks wexacore_support)
