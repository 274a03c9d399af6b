# An orbit drag over a large imported mesh in Tolvan's stage against OpenSCAD's own GUI, each
# watched from outside under an Xvfb of the benchmark's own: the frames the 3D view shows.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
add_executable(bench_orbit ${TOLVAN_FOLDER}/OrbitBench.cpp ${TOLVAN_FOLDER}/OrbitDrag.h
    ${TOLVAN_FOLDER}/XPointer.h ${TOLVAN_FOLDER}/FreshStart.h ${TOLVAN_FOLDER}/XScreen.h
    ${TOLVAN_FOLDER}/BenchTiming.h ${TOLVAN_FOLDER}/BenchHome.h)
target_link_libraries(bench_orbit PRIVATE tolvan_studio Qt6::Gui PkgConfig::XCB)
add_dependencies(bench_orbit tolvan)
target_compile_definitions(bench_orbit PRIVATE TOLVAN_APP="$<TARGET_FILE:tolvan>")
