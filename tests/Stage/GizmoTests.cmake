tolvan_test(tst_gizmo SOURCES ${TOLVAN_FOLDER}/tst_gizmo.cpp LIBS wexacore_gizmo)
tolvan_test(tst_gizmodrag SOURCES ${TOLVAN_FOLDER}/tst_gizmodrag.cpp LIBS wexacore_gizmo)
