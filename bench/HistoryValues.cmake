# 500 builds of a script with a list of 300,000 numbers beside 500 of one with three numbers,
# each through the store's save path: the index's size, the save's time and the main thread's
# longest stall, listing, opening and restoring the history, and a build through OpenSCAD once
# it is full; then the ratios.
add_executable(bench_historyvalues ${TOLVAN_FOLDER}/HistoryValuesBench.cpp
    ${TOLVAN_FOLDER}/StallProbe.h ${TOLVAN_FOLDER}/BenchHome.h ${TOLVAN_FOLDER}/BenchTiming.h)
target_link_libraries(bench_historyvalues PRIVATE tolvan_studio)
