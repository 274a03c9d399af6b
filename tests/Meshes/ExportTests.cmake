tolvan_test(tst_placement SOURCES ${TOLVAN_FOLDER}/tst_placement.cpp LIBS wexacore_paint)
tolvan_test(tst_measure SOURCES ${TOLVAN_FOLDER}/tst_measure.cpp LIBS wexacore_paint)
tolvan_test(tst_paintregions SOURCES ${TOLVAN_FOLDER}/tst_paintregions.cpp LIBS wexacore_paint)
tolvan_test(tst_threemfwrite SOURCES ${TOLVAN_FOLDER}/tst_threemfwrite.cpp LIBS wexacore_export)
tolvan_test(tst_multiplate SOURCES ${TOLVAN_FOLDER}/tst_multiplate.cpp LIBS wexacore_plates wexacore_meshes)
tolvan_test(tst_imagefile SOURCES ${TOLVAN_FOLDER}/tst_imagefile.cpp LIBS wexacore_pictures)
tolvan_test(tst_exportinterop SOURCES ${TOLVAN_FOLDER}/tst_exportinterop.cpp
    LIBS wexacore_export wexacore_paint)

# A peer reader for the export interop test, when lib3mf's development files are here.
if(TARGET Lib3MF::Lib3MF)
    add_executable(lib3mf_check ${TOLVAN_FOLDER}/lib3mf_check.cpp)
    set_target_properties(lib3mf_check PROPERTIES AUTOMOC OFF)
    target_link_libraries(lib3mf_check PRIVATE Lib3MF::Lib3MF)
    add_dependencies(tst_exportinterop lib3mf_check)
    target_compile_definitions(tst_exportinterop PRIVATE
        TOLVAN_LIB3MF_CHECK="$<TARGET_FILE:lib3mf_check>")
endif()
