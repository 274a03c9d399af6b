# The window model: its state, settings, library and open script, and the state the stage reads.
# Views live in folders of their own; this library needs no widgets.
add_library(tolvan_studio STATIC
    ${TOLVAN_FOLDER}/GroupNaming.h
    ${TOLVAN_FOLDER}/GroupSection.h
    ${TOLVAN_FOLDER}/PoolResult.h
    ${TOLVAN_FOLDER}/StageTool.h
    ${TOLVAN_FOLDER}/Studio.cpp ${TOLVAN_FOLDER}/Studio.h
    ${TOLVAN_FOLDER}/StudioEnvironment.h
    ${TOLVAN_FOLDER}/StudioGroups.cpp
    ${TOLVAN_FOLDER}/StudioKey.h
    ${TOLVAN_FOLDER}/StudioKeys.cpp
    ${TOLVAN_FOLDER}/StudioLibrary.cpp
    ${TOLVAN_FOLDER}/StudioOpen.cpp
    ${TOLVAN_FOLDER}/StudioParameters.cpp
    ${TOLVAN_FOLDER}/StudioRestore.cpp
    ${TOLVAN_FOLDER}/StudioScript.cpp
    ${TOLVAN_FOLDER}/StudioServices.h
    ${TOLVAN_FOLDER}/StudioSettings.cpp
    ${TOLVAN_FOLDER}/StudioStage.cpp
    ${TOLVAN_FOLDER}/StudioStatus.h
    ${TOLVAN_FOLDER}/StudioTypes.cpp
)
target_include_directories(tolvan_studio PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tolvan_studio PUBLIC
    wexacore_library wexacore_runs wexacore_scripts wexacore_scripttext wexacore_builds
    wexacore_paint wexacore_meshes wexacore_userdefaults wexacore_tasks
    wexacore_support Qt6::Core Qt6::Gui QCoro6::Core Qt6::Concurrent)
target_compile_options(tolvan_studio PRIVATE -Wall -Wextra -Wpedantic)
target_compile_definitions(tolvan_studio PUBLIC QT_NO_KEYWORDS)
