tolvan_test(tst_studiostart SOURCES ${TOLVAN_FOLDER}/tst_studiostart.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h LIBS tolvan_studio)
tolvan_test(tst_studioscript SOURCES ${TOLVAN_FOLDER}/tst_studioscript.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h LIBS tolvan_studio)
tolvan_test(tst_studiobuild SOURCES ${TOLVAN_FOLDER}/tst_studiobuild.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h LIBS tolvan_studio)
tolvan_test(tst_studiohistory SOURCES ${TOLVAN_FOLDER}/tst_studiohistory.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h LIBS tolvan_studio)
tolvan_test(tst_studioexport SOURCES ${TOLVAN_FOLDER}/tst_studioexport.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h ${TOLVAN_FOLDER}/ExportFixture.h LIBS tolvan_studio)
tolvan_use_peer(lib3mf_check TEST tst_studioexport DEFINE TOLVAN_LIB3MF_CHECK)
tolvan_test(tst_studioslicer SOURCES ${TOLVAN_FOLDER}/tst_studioslicer.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h ${TOLVAN_FOLDER}/ExportFixture.h LIBS tolvan_studio)
