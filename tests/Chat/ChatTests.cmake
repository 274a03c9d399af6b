tolvan_test(tst_chatsteps SOURCES ${TOLVAN_FOLDER}/tst_chatsteps.cpp LIBS tolvan_chat)
tolvan_test(tst_commandtext SOURCES ${TOLVAN_FOLDER}/tst_commandtext.cpp
    ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h LIBS tolvan_chat)
# Real keystrokes through the X server's XTEST extension.
tolvan_test(tst_commandapprovalsheet GL SOURCES ${TOLVAN_FOLDER}/tst_commandapprovalsheet.cpp
    ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h ${PROJECT_SOURCE_DIR}/tests/Window/XKeystroke.h
    LIBS tolvan_chat tolvan_window ${CMAKE_DL_LIBS})
tolvan_test(tst_writeapprovalsheet GL SOURCES ${TOLVAN_FOLDER}/tst_writeapprovalsheet.cpp
    ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h ${PROJECT_SOURCE_DIR}/tests/Window/XKeystroke.h
    ${PROJECT_SOURCE_DIR}/tests/Studio/HostFixture.h
    LIBS tolvan_chat tolvan_window tolvan_stageviews ${CMAKE_DL_LIBS})
tolvan_test(tst_modelcaption SOURCES ${TOLVAN_FOLDER}/tst_modelcaption.cpp
    ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h ${PROJECT_SOURCE_DIR}/tests/Studio/StudioFixture.h
    LIBS agent_fake_host provider_test_server tolvan_chat Qt6::Network)
tolvan_test(tst_chatview SOURCES ${TOLVAN_FOLDER}/tst_chatview.cpp
    ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h ${PROJECT_SOURCE_DIR}/tests/Studio/StudioFixture.h
    ${PROJECT_SOURCE_DIR}/tests/Studio/ChatProvider.h
    LIBS provider_test_server tolvan_chat Qt6::Network)
# The pane in the main window, typed into through the X server's XTEST extension.
tolvan_test(tst_chatpane GL SOURCES ${TOLVAN_FOLDER}/tst_chatpane.cpp
    ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h ${PROJECT_SOURCE_DIR}/tests/Window/XKeystroke.h
    ${PROJECT_SOURCE_DIR}/tests/Studio/StudioFixture.h ${PROJECT_SOURCE_DIR}/tests/Studio/ChatProvider.h
    LIBS provider_test_server tolvan_chat tolvan_window Qt6::Network ${CMAKE_DL_LIBS})
