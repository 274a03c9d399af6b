# Picking on a large mesh: building the triangle tree beside reading the mesh's 3MF, and one
# measuring pick beside a ray cast over every triangle.
add_executable(bench_pick ${TOLVAN_FOLDER}/PickBench.cpp)
target_link_libraries(bench_pick PRIVATE wexacore_pick wexacore_meshes)
