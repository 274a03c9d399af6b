tolvan_test(tst_shellcommand SOURCES ${TOLVAN_FOLDER}/tst_shellcommand.cpp LIBS wexacore_shell)
