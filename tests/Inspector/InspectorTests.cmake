tolvan_test(tst_inspectorrules SOURCES ${TOLVAN_FOLDER}/tst_inspectorrules.cpp
    ${TOLVAN_FOLDER}/InspectorFixture.h LIBS tolvan_inspector)
tolvan_test(tst_paramrow SOURCES ${TOLVAN_FOLDER}/tst_paramrow.cpp
    ${TOLVAN_FOLDER}/InspectorFixture.h LIBS tolvan_inspector)
tolvan_test(tst_inspectorview SOURCES ${TOLVAN_FOLDER}/tst_inspectorview.cpp
    ${TOLVAN_FOLDER}/InspectorFixture.h LIBS tolvan_inspector GL)
