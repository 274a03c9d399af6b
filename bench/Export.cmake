# Writing the coloured 3MF beside lib3mf, and the paint regions beside reading the mesh.
add_executable(bench_export ${TOLVAN_FOLDER}/ExportBench.cpp)
target_link_libraries(bench_export PRIVATE wexacore_export wexacore_paint)
if(TARGET Lib3MF::Lib3MF)
    target_link_libraries(bench_export PRIVATE Lib3MF::Lib3MF)
    target_compile_definitions(bench_export PRIVATE TOLVAN_HAVE_LIB3MF)
endif()
