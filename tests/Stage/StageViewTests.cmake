tolvan_test(tst_previewview GL SOURCES ${TOLVAN_FOLDER}/tst_previewview.cpp
    ${TOLVAN_FOLDER}/StageViewInput.h ${TOLVAN_FOLDER}/StagePicture.h LIBS tolvan_stage)
tolvan_test(tst_viewcube SOURCES ${TOLVAN_FOLDER}/tst_viewcube.cpp
    ${TOLVAN_FOLDER}/StageViewInput.h LIBS tolvan_stage)
tolvan_test(tst_stageinteraction GL SOURCES ${TOLVAN_FOLDER}/tst_stageinteraction.cpp
    ${TOLVAN_FOLDER}/StageViewInput.h ${TOLVAN_FOLDER}/StagePicture.h
    ${TOLVAN_FOLDER}/../Studio/StudioFixture.h LIBS tolvan_stage)
