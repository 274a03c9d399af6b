# The views of the application shell and the main window: the window, its panes and sheets. A library the tests link; the executable only starts it.

add_library(tolvan_window
    ${TOLVAN_FOLDER}/ActionModels.h
    ${TOLVAN_FOLDER}/CloseGuard.cpp ${TOLVAN_FOLDER}/CloseGuard.h
    ${TOLVAN_FOLDER}/CommandLine.cpp ${TOLVAN_FOLDER}/CommandLine.h
    ${TOLVAN_FOLDER}/DesktopInstall.cpp ${TOLVAN_FOLDER}/DesktopInstall.h
    ${TOLVAN_FOLDER}/DialogAnswer.cpp ${TOLVAN_FOLDER}/DialogAnswer.h
    ${TOLVAN_FOLDER}/DroppedFiles.cpp ${TOLVAN_FOLDER}/DroppedFiles.h
    ${TOLVAN_FOLDER}/EditRouting.cpp ${TOLVAN_FOLDER}/EditRouting.h
    ${TOLVAN_FOLDER}/ExportMenu.cpp ${TOLVAN_FOLDER}/ExportMenu.h
    ${TOLVAN_FOLDER}/ExportPanel.cpp ${TOLVAN_FOLDER}/ExportPanel.h
    ${TOLVAN_FOLDER}/InstanceChannel.cpp ${TOLVAN_FOLDER}/InstanceChannel.h
    ${TOLVAN_FOLDER}/KeyMonitor.cpp ${TOLVAN_FOLDER}/KeyMonitor.h
    ${TOLVAN_FOLDER}/LayoutSettings.cpp ${TOLVAN_FOLDER}/LayoutSettings.h
    ${TOLVAN_FOLDER}/LeaveQuestionBox.cpp ${TOLVAN_FOLDER}/LeaveQuestionBox.h
    ${TOLVAN_FOLDER}/LogView.cpp ${TOLVAN_FOLDER}/LogView.h
    ${TOLVAN_FOLDER}/MainLayout.cpp ${TOLVAN_FOLDER}/MainLayout.h
    ${TOLVAN_FOLDER}/MainMenus.cpp ${TOLVAN_FOLDER}/MainMenus.h
    ${TOLVAN_FOLDER}/MainOverlays.cpp ${TOLVAN_FOLDER}/MainOverlays.h
    ${TOLVAN_FOLDER}/MainPanes.cpp ${TOLVAN_FOLDER}/MainPanes.h
    ${TOLVAN_FOLDER}/MainToolbar.cpp ${TOLVAN_FOLDER}/MainToolbar.h
    ${TOLVAN_FOLDER}/MainWindow.cpp ${TOLVAN_FOLDER}/MainWindow.h
    ${TOLVAN_FOLDER}/OpenWithAlert.cpp ${TOLVAN_FOLDER}/OpenWithAlert.h
    ${TOLVAN_FOLDER}/PaneDivider.cpp ${TOLVAN_FOLDER}/PaneDivider.h
    ${TOLVAN_FOLDER}/PaneFit.cpp ${TOLVAN_FOLDER}/PaneFit.h
    ${TOLVAN_FOLDER}/PanePlaceholder.cpp ${TOLVAN_FOLDER}/PanePlaceholder.h
    ${TOLVAN_FOLDER}/PaneSize.cpp ${TOLVAN_FOLDER}/PaneSize.h
    ${TOLVAN_FOLDER}/PaneSplitter.cpp ${TOLVAN_FOLDER}/PaneSplitter.h
    ${TOLVAN_FOLDER}/PrinterPicker.cpp ${TOLVAN_FOLDER}/PrinterPicker.h
    ${TOLVAN_FOLDER}/QuitSignals.cpp ${TOLVAN_FOLDER}/QuitSignals.h
    ${TOLVAN_FOLDER}/RenameBuildPrompt.cpp ${TOLVAN_FOLDER}/RenameBuildPrompt.h
    ${TOLVAN_FOLDER}/SendMenu.cpp ${TOLVAN_FOLDER}/SendMenu.h
    ${TOLVAN_FOLDER}/StatusLook.cpp ${TOLVAN_FOLDER}/StatusLook.h
    ${TOLVAN_FOLDER}/StatusPill.cpp ${TOLVAN_FOLDER}/StatusPill.h
    ${TOLVAN_FOLDER}/SystemScheme.cpp ${TOLVAN_FOLDER}/SystemScheme.h
    ${TOLVAN_FOLDER}/ThemeFollower.cpp ${TOLVAN_FOLDER}/ThemeFollower.h
    ${TOLVAN_FOLDER}/TolvanApp.cpp ${TOLVAN_FOLDER}/TolvanApp.h
    ${TOLVAN_FOLDER}/WindowJoins.cpp ${TOLVAN_FOLDER}/WindowJoins.h
    ${TOLVAN_FOLDER}/WindowPrompts.cpp ${TOLVAN_FOLDER}/WindowPrompts.h
    ${TOLVAN_FOLDER}/WindowActions.cpp ${TOLVAN_FOLDER}/WindowActions.h
)
target_include_directories(tolvan_window PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tolvan_window PUBLIC tolvan_theme tolvan_chat tolvan_inspector tolvan_editor
    tolvan_stageviews tolvan_history tolvan_historysheets tolvan_printingviews tolvan_openscadviews
    tolvan_settings tolvan_sidebar tolvan_studio wexacore_launch Qt6::Widgets Qt6::Network Qt6::DBus)
target_compile_definitions(tolvan_window PUBLIC QT_NO_KEYWORDS)
target_compile_definitions(tolvan_window PRIVATE TOLVAN_VERSION="${PROJECT_VERSION}")
# The desktop entry and the icon, which the window and a user's own desktop entry take.
target_sources(tolvan_window PRIVATE ${PROJECT_SOURCE_DIR}/Resources/Desktop/desktop.qrc)
set_target_properties(tolvan_window PROPERTIES AUTORCC ON)
