# The whole window started on a script with a vector of 500,000 numbers, the script pane hidden:
# the main thread's longest stall at start, at open and through 20 tool calls, and the time to
# show the script pane beside a bare QPlainTextEdit given the same text.
add_executable(bench_longvector ${TOLVAN_FOLDER}/LongVectorBench.cpp ${TOLVAN_FOLDER}/StallProbe.h
    ${TOLVAN_FOLDER}/BenchTiming.h ${TOLVAN_FOLDER}/WindowRound.h)
target_link_libraries(bench_longvector PRIVATE tolvan_window)
