tolvan_test(tst_previewview GL SOURCES ${TOLVAN_FOLDER}/tst_previewview.cpp
    ${TOLVAN_FOLDER}/StageViewInput.h LIBS tolvan_stage)
