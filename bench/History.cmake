# Opening and scrolling the history strip over 2,000 kept builds with thumbnails, with the main
# thread's longest stall and the thumbnails decoded, beside a plain list widget of as many items.
add_executable(bench_history ${TOLVAN_FOLDER}/HistoryBench.cpp ${TOLVAN_FOLDER}/StallProbe.h
    ${TOLVAN_FOLDER}/BenchHome.h)
target_link_libraries(bench_history PRIVATE tolvan_history)
