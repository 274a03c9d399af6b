# Starting the application against OpenSCAD's own GUI under an Xvfb of the benchmark's own: the
# time to the painted main window and the idle resident memory, with no file and with a script.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
add_executable(bench_startup ${TOLVAN_FOLDER}/StartupBench.cpp ${TOLVAN_FOLDER}/FreshStart.h
    ${TOLVAN_FOLDER}/XScreen.h ${TOLVAN_FOLDER}/BenchTiming.h ${TOLVAN_FOLDER}/BenchHome.h)
target_link_libraries(bench_startup PRIVATE tolvan_studio Qt6::Gui PkgConfig::XCB)
add_dependencies(bench_startup tolvan)
target_compile_definitions(bench_startup PRIVATE TOLVAN_APP="$<TARGET_FILE:tolvan>")
