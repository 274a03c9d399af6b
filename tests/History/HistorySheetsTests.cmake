# The batch sheet takes the keyboard focus and answers Return and Escape: a real X server.
tolvan_test(tst_batchsheet GL SOURCES ${TOLVAN_FOLDER}/tst_batchsheet.cpp
    ${PROJECT_SOURCE_DIR}/tests/Studio/StudioFixture.h LIBS tolvan_historysheets)
tolvan_test(tst_batchoverlay GL SOURCES ${TOLVAN_FOLDER}/tst_batchoverlay.cpp
    ${PROJECT_SOURCE_DIR}/tests/Studio/StudioFixture.h LIBS tolvan_historysheets)
