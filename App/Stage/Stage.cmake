# The live 3D stage view: our own OpenGL renderer of the stage core's scene, the turntable
# camera, the view cube and the gizmo's drawing and dragging. The renderer finds a part's distinct
# corners as the 3MF writer does.
add_library(tolvan_stage
    ${TOLVAN_FOLDER}/PreviewState.h
    ${TOLVAN_FOLDER}/PreviewView.cpp ${TOLVAN_FOLDER}/PreviewView.h
    ${TOLVAN_FOLDER}/StageRenderThread.cpp ${TOLVAN_FOLDER}/StageRenderThread.h
    ${TOLVAN_FOLDER}/StageRenderer.cpp ${TOLVAN_FOLDER}/StageRenderer.h
    ${TOLVAN_FOLDER}/StageShaders.cpp ${TOLVAN_FOLDER}/StageShaders.h
    ${TOLVAN_FOLDER}/TurntableCamera.cpp ${TOLVAN_FOLDER}/TurntableCamera.h
    ${TOLVAN_FOLDER}/ViewControl.cpp ${TOLVAN_FOLDER}/ViewControl.h
    ${TOLVAN_FOLDER}/ViewCube.cpp ${TOLVAN_FOLDER}/ViewCube.h
)
target_include_directories(tolvan_stage PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tolvan_stage PUBLIC
    tolvan_studio tolvan_theme wexacore_pick wexacore_gizmo wexacore_snapshots wexacore_stage
    wexacore_export Qt6::OpenGLWidgets)
target_compile_definitions(tolvan_stage PUBLIC QT_NO_KEYWORDS)
