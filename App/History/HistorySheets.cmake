# The batch sheet and its progress overlay, which sit over the history strip's window. A library
# the tests link.
add_library(tolvan_historysheets
    ${TOLVAN_FOLDER}/BatchAxisRow.cpp ${TOLVAN_FOLDER}/BatchAxisRow.h
    ${TOLVAN_FOLDER}/BatchOverlay.cpp ${TOLVAN_FOLDER}/BatchOverlay.h
    ${TOLVAN_FOLDER}/BatchPanel.cpp ${TOLVAN_FOLDER}/BatchPanel.h
    ${TOLVAN_FOLDER}/BatchSheet.cpp ${TOLVAN_FOLDER}/BatchSheet.h
    ${TOLVAN_FOLDER}/BatchTimes.cpp ${TOLVAN_FOLDER}/BatchTimes.h
)
target_include_directories(tolvan_historysheets PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tolvan_historysheets PUBLIC tolvan_theme tolvan_inspector tolvan_studio Qt6::Widgets)
target_compile_definitions(tolvan_historysheets PUBLIC QT_NO_KEYWORDS)
