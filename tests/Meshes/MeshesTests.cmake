tolvan_test(tst_stlmesh SOURCES ${TOLVAN_FOLDER}/tst_stlmesh.cpp LIBS wexacore_meshes)
tolvan_test(tst_floattext SOURCES ${TOLVAN_FOLDER}/tst_floattext.cpp LIBS wexacore_meshes)
tolvan_test(tst_meshcolours SOURCES ${TOLVAN_FOLDER}/tst_meshcolours.cpp LIBS wexacore_meshes)
tolvan_test(tst_zip SOURCES ${TOLVAN_FOLDER}/tst_zip.cpp LIBS wexacore_meshes)
tolvan_test(tst_readahead SOURCES ${TOLVAN_FOLDER}/tst_readahead.cpp LIBS wexacore_meshes)
tolvan_test(tst_inflater SOURCES ${TOLVAN_FOLDER}/tst_inflater.cpp LIBS wexacore_meshes ZLIB::ZLIB)
tolvan_test(tst_threemfread SOURCES ${TOLVAN_FOLDER}/tst_threemfread.cpp
    LIBS wexacore_meshes ZLIB::ZLIB)

# An independent 3MF writer for the interop test.
tolvan_lib3mf_peer(lib3mf_peer ${TOLVAN_FOLDER}/lib3mf_peer.cpp
    TEST tst_threemfread DEFINE TOLVAN_LIB3MF_PEER)
