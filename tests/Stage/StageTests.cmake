tolvan_test(tst_camera SOURCES ${TOLVAN_FOLDER}/tst_camera.cpp LIBS wexacore_stage)
