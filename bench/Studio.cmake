# Starting the window model on a large library and opening a long script, with the longest
# stall of the main thread's event loop during each.
add_executable(bench_studio ${TOLVAN_FOLDER}/StudioBench.cpp)
target_link_libraries(bench_studio PRIVATE tolvan_studio)
