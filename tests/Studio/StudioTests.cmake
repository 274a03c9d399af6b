tolvan_test(tst_studiostart SOURCES ${TOLVAN_FOLDER}/tst_studiostart.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h LIBS tolvan_studio Qt6::Network)
tolvan_test(tst_studioscript SOURCES ${TOLVAN_FOLDER}/tst_studioscript.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h LIBS tolvan_studio)
tolvan_test(tst_studiobuild SOURCES ${TOLVAN_FOLDER}/tst_studiobuild.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h LIBS tolvan_studio)
tolvan_test(tst_studiohistory SOURCES ${TOLVAN_FOLDER}/tst_studiohistory.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h ${TOLVAN_FOLDER}/KeptBuilds.h LIBS tolvan_studio)
tolvan_test(tst_studiopaint SOURCES ${TOLVAN_FOLDER}/tst_studiopaint.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h ${TOLVAN_FOLDER}/KeptBuilds.h LIBS tolvan_studio)
tolvan_test(tst_studioquicklook SOURCES ${TOLVAN_FOLDER}/tst_studioquicklook.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h ${TOLVAN_FOLDER}/KeptBuilds.h LIBS tolvan_studio)
tolvan_test(tst_studiodrag SOURCES ${TOLVAN_FOLDER}/tst_studiodrag.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h ${TOLVAN_FOLDER}/KeptBuilds.h LIBS tolvan_studio)
tolvan_test(tst_studioapprovals SOURCES ${TOLVAN_FOLDER}/tst_studioapprovals.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h LIBS tolvan_studio)
tolvan_test(tst_studiosets SOURCES ${TOLVAN_FOLDER}/tst_studiosets.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h LIBS tolvan_studio)
tolvan_test(tst_studiobatch SOURCES ${TOLVAN_FOLDER}/tst_studiobatch.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h LIBS tolvan_studio)
tolvan_test(tst_studioexport SOURCES ${TOLVAN_FOLDER}/tst_studioexport.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h ${TOLVAN_FOLDER}/ExportFixture.h LIBS tolvan_studio)
tolvan_use_peer(lib3mf_check TEST tst_studioexport DEFINE TOLVAN_LIB3MF_CHECK)
tolvan_test(tst_studioslicer SOURCES ${TOLVAN_FOLDER}/tst_studioslicer.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h ${TOLVAN_FOLDER}/ExportFixture.h LIBS tolvan_studio)
tolvan_test(tst_studiousage SOURCES ${TOLVAN_FOLDER}/tst_studiousage.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h LIBS provider_test_server tolvan_studio Qt6::Network)
tolvan_test(tst_windowhostmodels SOURCES ${TOLVAN_FOLDER}/tst_windowhostmodels.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h ${TOLVAN_FOLDER}/HostFixture.h LIBS tolvan_studio)
tolvan_test(tst_windowhostexports SOURCES ${TOLVAN_FOLDER}/tst_windowhostexports.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h ${TOLVAN_FOLDER}/ExportFixture.h ${TOLVAN_FOLDER}/HostFixture.h
    LIBS tolvan_studio)
tolvan_test(tst_studiowritelock SOURCES ${TOLVAN_FOLDER}/tst_studiowritelock.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h ${TOLVAN_FOLDER}/HostFixture.h
    ${PROJECT_SOURCE_DIR}/tests/Agent/McpClient.h LIBS tolvan_studio Qt6::Network)
tolvan_test(tst_studiochat SOURCES ${TOLVAN_FOLDER}/tst_studiochat.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h ${TOLVAN_FOLDER}/ChatProvider.h
    LIBS provider_test_server tolvan_studio Qt6::Network)
tolvan_test(tst_studiochatturn SOURCES ${TOLVAN_FOLDER}/tst_studiochatturn.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h ${TOLVAN_FOLDER}/ChatProvider.h
    LIBS provider_test_server tolvan_studio Qt6::Network)
tolvan_test(tst_studiomcp SOURCES ${TOLVAN_FOLDER}/tst_studiomcp.cpp ${TOLVAN_FOLDER}/StudioFixture.h
    LIBS tolvan_studio TIMEOUT 180)
tolvan_use_peer(lib3mf_check TEST tst_studiomcp DEFINE TOLVAN_LIB3MF_CHECK)
# The real rename and copy of a project in a process of its own, for the tests that kill it at a
# step and start the window model over what it left.
add_executable(project_step ${TOLVAN_FOLDER}/project_step.cpp)
set_target_properties(project_step PROPERTIES AUTOMOC OFF)
target_link_libraries(project_step PRIVATE wexacore_library)
tolvan_test(tst_studiokills SOURCES ${TOLVAN_FOLDER}/tst_studiokills.cpp
    ${TOLVAN_FOLDER}/StudioFixture.h LIBS tolvan_studio)
add_dependencies(tst_studiokills project_step)
target_compile_definitions(tst_studiokills PRIVATE
    TOLVAN_PROJECT_STEP="$<TARGET_FILE:project_step>")
