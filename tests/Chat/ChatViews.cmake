# The chat pane's small views: tool rows, the step list, the composer and the rest.
foreach(test tst_working tst_toolrow tst_composer tst_chatviews)
    tolvan_test(${test} SOURCES ${TOLVAN_FOLDER}/${test}.cpp ${TOLVAN_FOLDER}/ChatCallViews.h
        ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h LIBS tolvan_chat)
endforeach()
