# The live stage view's main-thread work per frame at 1,000,000 triangles beside 100,000, under
# the same OpenGL renderer (Mesa's llvmpipe under xvfb-run when there is no display).
add_executable(bench_stageview ${TOLVAN_FOLDER}/StageViewBench.cpp
    ${PROJECT_SOURCE_DIR}/tests/Stage/StagePicture.h)
target_link_libraries(bench_stageview PRIVATE tolvan_stage)
