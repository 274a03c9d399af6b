tolvan_test(tst_library SOURCES ${TOLVAN_FOLDER}/tst_library.cpp LIBS wexacore_library)
