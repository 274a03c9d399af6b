# The export sheet and the settings panes take the keyboard focus and answer keys: a real X
# server. The export is read back by PrusaSlicer.
tolvan_test(tst_exportsheet GL SOURCES ${TOLVAN_FOLDER}/tst_exportsheet.cpp
    ${PROJECT_SOURCE_DIR}/tests/Studio/StudioFixture.h
    ${PROJECT_SOURCE_DIR}/tests/Studio/ExportFixture.h LIBS tolvan_printingviews)
tolvan_test(tst_printingpanes GL SOURCES ${TOLVAN_FOLDER}/tst_printingpanes.cpp
    ${PROJECT_SOURCE_DIR}/tests/Studio/StudioFixture.h ${PROJECT_SOURCE_DIR}/tests/Studio/ServicesFixture.h
    LIBS agent_fake_host tolvan_printingviews)
