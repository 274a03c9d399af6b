tolvan_test(tst_names SOURCES ${TOLVAN_FOLDER}/tst_names.cpp LIBS wexacore_runs)
