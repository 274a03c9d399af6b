# The settings window: its sidebar of panes, the General, Providers and External MCP panes, and
# the add-provider popover; it places the printing and library panes beside them. Also the
# theme's settings, which the General pane shows. A library the tests link; the application
# opens the window.
set(TOLVAN_BUILD_NUMBER "" CACHE STRING "The build number the settings show after the version")

add_library(tolvan_settings
    ${TOLVAN_FOLDER}/AddProviderPopover.cpp ${TOLVAN_FOLDER}/AddProviderPopover.h
    ${TOLVAN_FOLDER}/FormSection.cpp ${TOLVAN_FOLDER}/FormSection.h
    ${TOLVAN_FOLDER}/GeneralPane.cpp ${TOLVAN_FOLDER}/GeneralPane.h
    ${TOLVAN_FOLDER}/McpPane.cpp ${TOLVAN_FOLDER}/McpPane.h
    ${TOLVAN_FOLDER}/ProviderRow.cpp ${TOLVAN_FOLDER}/ProviderRow.h
    ${TOLVAN_FOLDER}/ProvidersPane.cpp ${TOLVAN_FOLDER}/ProvidersPane.h
    ${TOLVAN_FOLDER}/SettingsModels.h
    ${TOLVAN_FOLDER}/SettingsSection.cpp ${TOLVAN_FOLDER}/SettingsSection.h
    ${TOLVAN_FOLDER}/SettingsWindow.cpp ${TOLVAN_FOLDER}/SettingsWindow.h
    ${TOLVAN_FOLDER}/ThemeSettings.cpp ${TOLVAN_FOLDER}/ThemeSettings.h
)
target_include_directories(tolvan_settings PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tolvan_settings PUBLIC tolvan_theme tolvan_inspector tolvan_stageviews
    tolvan_printingviews tolvan_openscadviews tolvan_studio wexacore_providers wexacore_mcp Qt6::Widgets)
target_compile_definitions(tolvan_settings PUBLIC QT_NO_KEYWORDS)
target_compile_definitions(tolvan_settings PRIVATE TOLVAN_VERSION="${PROJECT_VERSION}"
    TOLVAN_BUILD="${TOLVAN_BUILD_NUMBER}")
