# The installer model, over a stand-in flatpak and a release page served over loopback.
tolvan_test(tst_openscadinstaller SOURCES ${TOLVAN_FOLDER}/tst_openscadinstaller.cpp
    ${TOLVAN_FOLDER}/InstallFixture.h LIBS tolvan_openscadviews)
# The pane answers typed keys and checks real programs: Debian's openscad and stand-ins.
tolvan_test(tst_openscadpane GL SOURCES ${TOLVAN_FOLDER}/tst_openscadpane.cpp
    ${TOLVAN_FOLDER}/InstallFixture.h ${PROJECT_SOURCE_DIR}/tests/Studio/StudioFixture.h
    ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h LIBS tolvan_openscadviews)
# The set-up sheet checks real programs and answers Return; the main window offers it at start.
tolvan_test(tst_openscadsetup GL SOURCES ${TOLVAN_FOLDER}/tst_openscadsetup.cpp
    ${TOLVAN_FOLDER}/InstallFixture.h ${PROJECT_SOURCE_DIR}/tests/Studio/StudioFixture.h
    ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h LIBS tolvan_window)
