# Starting the window model on a large library and opening a long script, with the longest
# stall of the main thread's event loop during each.
add_executable(bench_studio ${TOLVAN_FOLDER}/StudioBench.cpp ${TOLVAN_FOLDER}/StallProbe.h)
target_link_libraries(bench_studio PRIVATE tolvan_studio)

# Building a model of about a million triangles in the window model and restoring it from the
# store, with the longest stall of the main thread's event loop during each.
add_executable(bench_buildrestore ${TOLVAN_FOLDER}/BuildRestoreBench.cpp ${TOLVAN_FOLDER}/StallProbe.h)
target_link_libraries(bench_buildrestore PRIVATE tolvan_studio)
