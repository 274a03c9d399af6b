add_executable(bench_build ${TOLVAN_FOLDER}/BuildBench.cpp)
target_link_libraries(bench_build PRIVATE wexacore_builds wexacore_runs)
