# The move and turn gizmo of the stage: its handles' shapes, the placing of the part, and the
# drag mathematics that turn pointer moves on a handle into placements. Core only: no window.
tolvan_core_library(wexacore_gizmo
    SOURCES
        ${TOLVAN_FOLDER}/Gizmo.cpp ${TOLVAN_FOLDER}/Gizmo.h
        ${TOLVAN_FOLDER}/GizmoControl.cpp ${TOLVAN_FOLDER}/GizmoControl.h
        ${TOLVAN_FOLDER}/GizmoHandle.cpp ${TOLVAN_FOLDER}/GizmoHandle.h
        ${TOLVAN_FOLDER}/MeshSceneGizmo.cpp ${TOLVAN_FOLDER}/MeshSceneGizmo.h
        ${TOLVAN_FOLDER}/StageTool.cpp ${TOLVAN_FOLDER}/StageTool.h
    DEPENDS wexacore_stage wexacore_paint wexacore_meshes wexacore_support
)
