# What the 3D stage shows, computed without a window: the scene of a build, the camera and its
# views, and the one mapping between scene and view that drawing, pictures and picking share.
tolvan_core_library(wexacore_stage
    SOURCES
        ${TOLVAN_FOLDER}/Box.h
        ${TOLVAN_FOLDER}/Camera.cpp ${TOLVAN_FOLDER}/Camera.h
        ${TOLVAN_FOLDER}/ColourGroup.h
        ${TOLVAN_FOLDER}/Mat4.cpp ${TOLVAN_FOLDER}/Mat4.h
        ${TOLVAN_FOLDER}/MeshScene.cpp ${TOLVAN_FOLDER}/MeshScene.h
        ${TOLVAN_FOLDER}/NamedView.cpp ${TOLVAN_FOLDER}/NamedView.h
        ${TOLVAN_FOLDER}/Ray.h
        ${TOLVAN_FOLDER}/SceneLines.h
        ${TOLVAN_FOLDER}/SharedWork.cpp ${TOLVAN_FOLDER}/SharedWork.h
        ${TOLVAN_FOLDER}/StagePalette.h
        ${TOLVAN_FOLDER}/StageScene.cpp ${TOLVAN_FOLDER}/StageScene.h
        ${TOLVAN_FOLDER}/Vec3.h
        ${TOLVAN_FOLDER}/ViewProjection.cpp ${TOLVAN_FOLDER}/ViewProjection.h
    DEPENDS wexacore_meshes wexacore_support
)
