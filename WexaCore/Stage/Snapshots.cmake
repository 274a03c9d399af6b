# The stage's offscreen pictures: thumbnails and previews drawn by our own software rasterizer.
# Apart from the stage's scene because it needs Qt Gui, for QImage and its PNG writer only.
tolvan_core_library(wexacore_snapshots
    SOURCES
        ${TOLVAN_FOLDER}/MeshScenePicture.cpp ${TOLVAN_FOLDER}/MeshScenePicture.h
        ${TOLVAN_FOLDER}/RasterLine.h
        ${TOLVAN_FOLDER}/RasterTriangle.h
        ${TOLVAN_FOLDER}/SceneLighting.cpp ${TOLVAN_FOLDER}/SceneLighting.h
        ${TOLVAN_FOLDER}/SceneRaster.cpp ${TOLVAN_FOLDER}/SceneRaster.h
        ${TOLVAN_FOLDER}/TileRaster.cpp ${TOLVAN_FOLDER}/TileRaster.h
    DEPENDS wexacore_stage Qt6::Gui
)
