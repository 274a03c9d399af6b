# Reading and writing large meshes, side by side with libdeflate alone, a plain copy and lib3mf.
add_executable(bench_meshes ${TOLVAN_FOLDER}/MeshesBench.cpp)
target_link_libraries(bench_meshes PRIVATE wexacore_meshes PkgConfig::LIBDEFLATE)
if(TARGET Lib3MF::Lib3MF)
    target_link_libraries(bench_meshes PRIVATE Lib3MF::Lib3MF)
    target_compile_definitions(bench_meshes PRIVATE TOLVAN_HAVE_LIB3MF)
endif()
