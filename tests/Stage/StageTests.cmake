tolvan_test(tst_camera SOURCES ${TOLVAN_FOLDER}/tst_camera.cpp LIBS wexacore_stage)
tolvan_test(tst_meshscene SOURCES ${TOLVAN_FOLDER}/tst_meshscene.cpp LIBS wexacore_stage)
tolvan_test(tst_snapshots SOURCES ${TOLVAN_FOLDER}/tst_snapshots.cpp LIBS wexacore_snapshots)
