tolvan_test(tst_openscad SOURCES ${TOLVAN_FOLDER}/tst_openscad.cpp LIBS wexacore_builds)
