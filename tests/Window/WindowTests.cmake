tolvan_test(tst_mainwindow GL SOURCES ${TOLVAN_FOLDER}/tst_mainwindow.cpp
    ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h ${PROJECT_SOURCE_DIR}/tests/Stage/StagePicture.h
    LIBS tolvan_window)
tolvan_test(tst_statuspill GL SOURCES ${TOLVAN_FOLDER}/tst_statuspill.cpp
    ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h LIBS tolvan_window)
tolvan_test(tst_application GL SOURCES ${TOLVAN_FOLDER}/tst_application.cpp
    ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h LIBS tolvan_window Qt6::Concurrent)
tolvan_use_peer(tolvan TEST tst_application DEFINE TOLVAN_APP)
target_compile_definitions(tst_application PRIVATE TOLVAN_VERSION="${PROJECT_VERSION}")
tolvan_test(tst_windowdrop SOURCES ${TOLVAN_FOLDER}/tst_windowdrop.cpp
    ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h LIBS tolvan_window)
tolvan_test(tst_appearance SOURCES ${TOLVAN_FOLDER}/tst_appearance.cpp
    ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h LIBS tolvan_window)
# Real keystrokes through the X server's XTEST extension.
tolvan_test(tst_windowactions GL SOURCES ${TOLVAN_FOLDER}/tst_windowactions.cpp
    ${TOLVAN_FOLDER}/XKeystroke.h ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h
    LIBS tolvan_window ${CMAKE_DL_LIBS})
