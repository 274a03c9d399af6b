tolvan_test(tst_stagestates GL SOURCES ${TOLVAN_FOLDER}/tst_stagestates.cpp
    ${TOLVAN_FOLDER}/StageFixture.h ${TOLVAN_FOLDER}/StagePicture.h
    ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h
    LIBS tolvan_stageviews)
tolvan_test(tst_stagebars GL SOURCES ${TOLVAN_FOLDER}/tst_stagebars.cpp
    ${TOLVAN_FOLDER}/StageFixture.h ${TOLVAN_FOLDER}/StagePicture.h
    ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h
    LIBS tolvan_stageviews)
tolvan_test(tst_quicklookoverlay GL SOURCES ${TOLVAN_FOLDER}/tst_quicklookoverlay.cpp
    ${TOLVAN_FOLDER}/StageFixture.h ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h
    LIBS tolvan_stageviews)
tolvan_test(tst_lockswitch GL SOURCES ${TOLVAN_FOLDER}/tst_lockswitch.cpp
    ${TOLVAN_FOLDER}/StageFixture.h ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h
    LIBS tolvan_stageviews)
