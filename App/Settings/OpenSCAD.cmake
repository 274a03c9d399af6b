# The OpenSCAD pane of the settings window and the set-up sheet. A library the settings window,
# the main window and the tests link.
set(openscadviews_sources)
foreach(part OpenSCADChooser OpenSCADPane OpenSCADSetup SettingsLines SetupStep
        VersionCheck)
    list(APPEND openscadviews_sources ${TOLVAN_FOLDER}/${part}.cpp ${TOLVAN_FOLDER}/${part}.h)
endforeach()
add_library(tolvan_openscadviews ${openscadviews_sources})
target_include_directories(tolvan_openscadviews PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tolvan_openscadviews PUBLIC tolvan_theme tolvan_inspector
    tolvan_printingviews tolvan_studio wexacore_builds Qt6::Widgets)
target_compile_definitions(tolvan_openscadviews PUBLIC QT_NO_KEYWORDS)
