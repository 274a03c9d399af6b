# Typing into the library sidebar's search over 1,000 projects, with the main thread's longest
# stall, beside a bare list view filtering the same names.
add_executable(bench_sidebar ${TOLVAN_FOLDER}/SidebarBench.cpp ${TOLVAN_FOLDER}/StallProbe.h
    ${TOLVAN_FOLDER}/BenchHome.h)
target_link_libraries(bench_sidebar PRIVATE tolvan_window)
