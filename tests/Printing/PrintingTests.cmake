tolvan_test(tst_printers SOURCES ${TOLVAN_FOLDER}/tst_printers.cpp LIBS wexacore_printing)
tolvan_test(tst_fitcheck SOURCES ${TOLVAN_FOLDER}/tst_fitcheck.cpp LIBS wexacore_printing)
tolvan_test(tst_exportsettings SOURCES ${TOLVAN_FOLDER}/tst_exportsettings.cpp
    LIBS wexacore_printing)
tolvan_test(tst_printprofile SOURCES ${TOLVAN_FOLDER}/tst_printprofile.cpp LIBS wexacore_printing)

# The four bundled profiles, written into real exports that PrusaSlicer and lib3mf read back.
tolvan_test(tst_bambuprofiles SOURCES ${TOLVAN_FOLDER}/tst_bambuprofiles.cpp
    LIBS wexacore_printing wexacore_export wexacore_meshes)
tolvan_use_peer(lib3mf_check TEST tst_bambuprofiles DEFINE TOLVAN_LIB3MF_CHECK)
