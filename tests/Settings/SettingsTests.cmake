# The settings window over the real application, and its panes against real servers on
# 127.0.0.1: a fake model provider and the MCP server. They take the focus and answer keys: a
# real X server.
tolvan_test(tst_settingswindow GL SOURCES ${TOLVAN_FOLDER}/tst_settingswindow.cpp
    ${TOLVAN_FOLDER}/InstallFixture.h ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h ${PROJECT_SOURCE_DIR}/tests/Studio/StudioFixture.h
    ${PROJECT_SOURCE_DIR}/tests/Stage/StagePicture.h
    LIBS tolvan_window)
tolvan_test(tst_providerspane GL SOURCES ${TOLVAN_FOLDER}/tst_providerspane.cpp
    ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h
    LIBS provider_test_server tolvan_settings Qt6::Network)
tolvan_test(tst_mcppane GL SOURCES ${TOLVAN_FOLDER}/tst_mcppane.cpp
    ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h ${PROJECT_SOURCE_DIR}/tests/Studio/StudioFixture.h
    ${PROJECT_SOURCE_DIR}/tests/Studio/ServicesFixture.h LIBS agent_fake_host tolvan_settings Qt6::Network)
