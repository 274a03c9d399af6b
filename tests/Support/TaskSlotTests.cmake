tolvan_test(tst_taskslot SOURCES ${TOLVAN_FOLDER}/tst_taskslot.cpp LIBS wexacore_tasks wexacore_support)
