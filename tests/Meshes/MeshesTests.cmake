tolvan_test(tst_stlmesh SOURCES ${TOLVAN_FOLDER}/tst_stlmesh.cpp LIBS wexacore_meshes)
tolvan_test(tst_meshcolours SOURCES ${TOLVAN_FOLDER}/tst_meshcolours.cpp LIBS wexacore_meshes)
tolvan_test(tst_zip SOURCES ${TOLVAN_FOLDER}/tst_zip.cpp LIBS wexacore_meshes)
tolvan_test(tst_threemfread SOURCES ${TOLVAN_FOLDER}/tst_threemfread.cpp LIBS wexacore_meshes)

# An independent 3MF writer for the interop test, when lib3mf's development files are here.
if(TARGET Lib3MF::Lib3MF)
    add_executable(lib3mf_peer ${TOLVAN_FOLDER}/lib3mf_peer.cpp)
    set_target_properties(lib3mf_peer PROPERTIES AUTOMOC OFF)
    target_link_libraries(lib3mf_peer PRIVATE Lib3MF::Lib3MF)
    add_dependencies(tst_threemfread lib3mf_peer)
    target_compile_definitions(tst_threemfread PRIVATE
        TOLVAN_LIB3MF_PEER="$<TARGET_FILE:lib3mf_peer>")
endif()
