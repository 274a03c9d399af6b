tolvan_test(tst_gizmo SOURCES ${TOLVAN_FOLDER}/tst_gizmo.cpp LIBS wexacore_gizmo)
