# Opening and scrolling the history strip over 2,000 kept builds with thumbnails, with the main
# thread's longest stall and the thumbnails decoded, beside a plain list widget of as many items;
# then every action of the strip made with the user's gesture, with its longest stall.
add_executable(bench_history ${TOLVAN_FOLDER}/HistoryBench.cpp ${TOLVAN_FOLDER}/StallProbe.h
    ${TOLVAN_FOLDER}/StripGestures.h ${TOLVAN_FOLDER}/BenchHome.h ${TOLVAN_FOLDER}/BenchLimit.h
    ${TOLVAN_FOLDER}/BenchPrompts.h)
target_link_libraries(bench_history PRIVATE tolvan_history Qt6::Test)
