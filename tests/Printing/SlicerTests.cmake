tolvan_test(tst_slicer SOURCES ${TOLVAN_FOLDER}/tst_slicer.cpp LIBS wexacore_slicers)
