tolvan_test(tst_userdefaults SOURCES ${TOLVAN_FOLDER}/tst_userdefaults.cpp LIBS wexacore_userdefaults)
