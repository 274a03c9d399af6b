tolvan_test(tst_theme SOURCES ${TOLVAN_FOLDER}/tst_theme.cpp LIBS tolvan_window)
tolvan_test(tst_mainwindow GL SOURCES ${TOLVAN_FOLDER}/tst_mainwindow.cpp
    ${TOLVAN_FOLDER}/WindowTestSupport.h LIBS tolvan_window)
tolvan_test(tst_statuspill GL SOURCES ${TOLVAN_FOLDER}/tst_statuspill.cpp
    ${TOLVAN_FOLDER}/WindowTestSupport.h LIBS tolvan_window)
