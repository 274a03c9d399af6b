# The history strip under the stage: the cards of the kept builds and stacks with their
# thumbnails, name fields, note editor and menus, the open stack's column and the exports
# column. A library the tests link; the window places the strip.
add_library(tolvan_history
    ${TOLVAN_FOLDER}/BuildDragOut.cpp ${TOLVAN_FOLDER}/BuildDragOut.h
    ${TOLVAN_FOLDER}/BuildMenu.cpp ${TOLVAN_FOLDER}/BuildMenu.h
    ${TOLVAN_FOLDER}/CardDelegate.cpp ${TOLVAN_FOLDER}/CardDelegate.h
    ${TOLVAN_FOLDER}/CardEditors.cpp ${TOLVAN_FOLDER}/CardEditors.h
    ${TOLVAN_FOLDER}/CardText.cpp ${TOLVAN_FOLDER}/CardText.h
    ${TOLVAN_FOLDER}/CardView.cpp ${TOLVAN_FOLDER}/CardView.h
    ${TOLVAN_FOLDER}/ExportList.cpp ${TOLVAN_FOLDER}/ExportList.h
    ${TOLVAN_FOLDER}/HistoryCards.cpp ${TOLVAN_FOLDER}/HistoryCards.h
    ${TOLVAN_FOLDER}/HistoryModels.h
    ${TOLVAN_FOLDER}/HistoryStrip.cpp ${TOLVAN_FOLDER}/HistoryStrip.h
    ${TOLVAN_FOLDER}/NameField.cpp ${TOLVAN_FOLDER}/NameField.h
    ${TOLVAN_FOLDER}/NotePopover.cpp ${TOLVAN_FOLDER}/NotePopover.h
    ${TOLVAN_FOLDER}/PatchedListModel.h
    ${TOLVAN_FOLDER}/RunThumb.cpp ${TOLVAN_FOLDER}/RunThumb.h
    ${TOLVAN_FOLDER}/StackColumn.cpp ${TOLVAN_FOLDER}/StackColumn.h
    ${TOLVAN_FOLDER}/StackMenu.cpp ${TOLVAN_FOLDER}/StackMenu.h
    ${TOLVAN_FOLDER}/StackRow.cpp ${TOLVAN_FOLDER}/StackRow.h
    ${TOLVAN_FOLDER}/ThumbnailCache.cpp ${TOLVAN_FOLDER}/ThumbnailCache.h
)
target_include_directories(tolvan_history PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tolvan_history PUBLIC tolvan_studio tolvan_theme Qt6::Widgets)
target_compile_definitions(tolvan_history PUBLIC QT_NO_KEYWORDS)
