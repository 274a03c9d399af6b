tolvan_test(tst_placement SOURCES ${TOLVAN_FOLDER}/tst_placement.cpp LIBS wexacore_paint)
tolvan_test(tst_measure SOURCES ${TOLVAN_FOLDER}/tst_measure.cpp LIBS wexacore_paint)
tolvan_test(tst_paintregions SOURCES ${TOLVAN_FOLDER}/tst_paintregions.cpp LIBS wexacore_paint)
tolvan_test(tst_threemfwrite SOURCES ${TOLVAN_FOLDER}/tst_threemfwrite.cpp LIBS wexacore_export)
tolvan_test(tst_multiplate SOURCES ${TOLVAN_FOLDER}/tst_multiplate.cpp LIBS wexacore_plates wexacore_meshes)
tolvan_test(tst_imagefile SOURCES ${TOLVAN_FOLDER}/tst_imagefile.cpp LIBS wexacore_pictures
    PkgConfig::LIBHEIF)
tolvan_test(tst_exportinterop SOURCES ${TOLVAN_FOLDER}/tst_exportinterop.cpp
    LIBS wexacore_export wexacore_paint)

# A peer reader for the export interop test.
tolvan_lib3mf_peer(lib3mf_check ${TOLVAN_FOLDER}/lib3mf_check.cpp
    TEST tst_exportinterop DEFINE TOLVAN_LIB3MF_CHECK)
