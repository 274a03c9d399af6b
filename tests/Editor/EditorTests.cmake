tolvan_test(tst_scripttextview GL SOURCES ${TOLVAN_FOLDER}/tst_scripttextview.cpp
    ${TOLVAN_FOLDER}/TextViewTest.h ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h LIBS tolvan_editor)
tolvan_test(tst_collapsedlines GL SOURCES ${TOLVAN_FOLDER}/tst_collapsedlines.cpp
    ${TOLVAN_FOLDER}/TextViewTest.h ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h LIBS tolvan_editor)
tolvan_test(tst_scriptpane GL SOURCES ${TOLVAN_FOLDER}/tst_scriptpane.cpp
    ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h LIBS tolvan_editor)
