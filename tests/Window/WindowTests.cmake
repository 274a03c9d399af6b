tolvan_test(tst_theme SOURCES ${TOLVAN_FOLDER}/tst_theme.cpp LIBS tolvan_window)
tolvan_test(tst_mainwindow GL SOURCES ${TOLVAN_FOLDER}/tst_mainwindow.cpp
    ${TOLVAN_FOLDER}/WindowTestSupport.h LIBS tolvan_window)
tolvan_test(tst_statuspill GL SOURCES ${TOLVAN_FOLDER}/tst_statuspill.cpp
    ${TOLVAN_FOLDER}/WindowTestSupport.h LIBS tolvan_window)
tolvan_test(tst_application GL SOURCES ${TOLVAN_FOLDER}/tst_application.cpp
    ${TOLVAN_FOLDER}/WindowTestSupport.h LIBS tolvan_window Qt6::Concurrent)
tolvan_use_peer(tolvan TEST tst_application DEFINE TOLVAN_APP)
tolvan_test(tst_windowdrop SOURCES ${TOLVAN_FOLDER}/tst_windowdrop.cpp
    ${TOLVAN_FOLDER}/WindowTestSupport.h LIBS tolvan_window)
tolvan_test(tst_appearance SOURCES ${TOLVAN_FOLDER}/tst_appearance.cpp
    ${TOLVAN_FOLDER}/WindowTestSupport.h LIBS tolvan_window)
