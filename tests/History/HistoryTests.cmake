tolvan_test(tst_thumbnailcache SOURCES ${TOLVAN_FOLDER}/tst_thumbnailcache.cpp
    ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h LIBS tolvan_history)
# Focus moves, keys and clicks outside a popup behave as for a user only on a real X server.
tolvan_test(tst_namefield GL SOURCES ${TOLVAN_FOLDER}/tst_namefield.cpp
    ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h LIBS tolvan_history)
# Drags, clicks, keys and popups over builds the real OpenSCAD made.
tolvan_test(tst_historystrip GL SOURCES ${TOLVAN_FOLDER}/tst_historystrip.cpp
    ${TOLVAN_FOLDER}/StripFixture.h ${PROJECT_SOURCE_DIR}/tests/Studio/KeptBuilds.h
    ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h LIBS tolvan_history)
tolvan_test(tst_cardtext SOURCES ${TOLVAN_FOLDER}/tst_cardtext.cpp LIBS tolvan_history)
