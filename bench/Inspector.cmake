# Starting the window model with the inspector shown on a script with a vector of 500,000
# numbers, with the longest stall of the main thread and the resident memory, beside a vector of
# 3 numbers.
add_executable(bench_inspector ${TOLVAN_FOLDER}/InspectorBench.cpp ${TOLVAN_FOLDER}/StallProbe.h
    ${TOLVAN_FOLDER}/BenchHome.h ${TOLVAN_FOLDER}/BenchTiming.h)
target_link_libraries(bench_inspector PRIVATE tolvan_inspector)
