tolvan_test(tst_scripttextview GL SOURCES ${TOLVAN_FOLDER}/tst_scripttextview.cpp
    ${TOLVAN_FOLDER}/EditorTest.h LIBS tolvan_editor)
tolvan_test(tst_scriptpane GL SOURCES ${TOLVAN_FOLDER}/tst_scriptpane.cpp
    ${TOLVAN_FOLDER}/EditorTest.h LIBS tolvan_editor)
