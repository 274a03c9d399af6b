# The script editor's views: the text view with its ruler, highlighter and fonts, the script pane
# around it and the disk-change conflict sheet. A library the tests link.
add_library(tolvan_editor
    ${TOLVAN_FOLDER}/CollapsedLines.cpp ${TOLVAN_FOLDER}/CollapsedLines.h
    ${TOLVAN_FOLDER}/CollapsedRun.h
    ${TOLVAN_FOLDER}/ConflictSheet.cpp ${TOLVAN_FOLDER}/ConflictSheet.h
    ${TOLVAN_FOLDER}/ExternalEditor.cpp ${TOLVAN_FOLDER}/ExternalEditor.h
    ${TOLVAN_FOLDER}/FindBar.cpp ${TOLVAN_FOLDER}/FindBar.h
    ${TOLVAN_FOLDER}/FindingsPopup.cpp ${TOLVAN_FOLDER}/FindingsPopup.h
    ${TOLVAN_FOLDER}/LineRuler.cpp ${TOLVAN_FOLDER}/LineRuler.h
    ${TOLVAN_FOLDER}/ScadHighlighter.cpp ${TOLVAN_FOLDER}/ScadHighlighter.h
    ${TOLVAN_FOLDER}/ScriptTextView.cpp ${TOLVAN_FOLDER}/ScriptTextView.h
    ${TOLVAN_FOLDER}/ScriptPane.cpp ${TOLVAN_FOLDER}/ScriptPane.h
    ${TOLVAN_FOLDER}/SourceFoldController.cpp ${TOLVAN_FOLDER}/SourceFoldController.h
    ${TOLVAN_FOLDER}/SourceFont.cpp ${TOLVAN_FOLDER}/SourceFont.h
    ${TOLVAN_FOLDER}/SourceLayout.cpp ${TOLVAN_FOLDER}/SourceLayout.h
    ${TOLVAN_FOLDER}/TextFolds.cpp ${TOLVAN_FOLDER}/TextFolds.h
)
target_include_directories(tolvan_editor PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tolvan_editor PUBLIC tolvan_theme tolvan_studio wexacore_launch Qt6::Widgets)
target_compile_definitions(tolvan_editor PUBLIC QT_NO_KEYWORDS)
