# The parameter inspector: the pane of the open script's values, its presets and the build bar,
# in Qt Widgets over the window model.
set(inspector_sources)
foreach(part BuildBar BuildBarLook BuildButton ChoiceControl ColourControl InspectorGroup
        InspectorSection InspectorView NumberControl ParamControl ParamRow PresetChip PresetRow Rule
        SavePopover SliderControl SliderScale TextControl ToggleControl VectorControl VectorText)
    list(APPEND inspector_sources ${TOLVAN_FOLDER}/${part}.cpp ${TOLVAN_FOLDER}/${part}.h)
endforeach()
add_library(tolvan_inspector ${inspector_sources})
target_include_directories(tolvan_inspector PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tolvan_inspector PUBLIC tolvan_theme tolvan_studio Qt6::Widgets)
target_compile_definitions(tolvan_inspector PUBLIC QT_NO_KEYWORDS)
