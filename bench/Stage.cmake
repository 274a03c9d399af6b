# The stage's pictures of a large mesh, side by side with reading the same mesh's 3MF.
add_executable(bench_thumbnail ${TOLVAN_FOLDER}/ThumbnailBench.cpp)
target_link_libraries(bench_thumbnail PRIVATE wexacore_snapshots wexacore_meshes)
