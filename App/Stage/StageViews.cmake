# The stage around the live 3D view: its contents for each state of the window model, the notices
# and tool bars laid over it, the build progress card, the preview and script lock switches and the
# quick look of a kept build. Widgets over the window model; the GL view itself is tolvan_stage's.
set(stageviews_sources)
foreach(part BuildProgress Empty IncludeWarning LockSwitch MeasureBar NoteField Notice PaintBar
        PaintSwatch PillButton PillFace PlacementBar PreviewSwitch QuickLookOverlay QuickLookText
        SegmentedPicker SizeBadge Stage StageNotices StagePanel StageText)
    list(APPEND stageviews_sources ${TOLVAN_FOLDER}/${part}.cpp ${TOLVAN_FOLDER}/${part}.h)
endforeach()
add_library(tolvan_stageviews ${stageviews_sources})
target_include_directories(tolvan_stageviews PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tolvan_stageviews PUBLIC
    tolvan_stage tolvan_inspector tolvan_studio tolvan_theme wexacore_launch Qt6::Widgets)
target_compile_definitions(tolvan_stageviews PUBLIC QT_NO_KEYWORDS)
