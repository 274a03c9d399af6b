# Shared helpers for the project's targets.

# tolvan_core_library(<name> SOURCES ... DEPENDS ...)
# One static library per core folder, so a folder builds and tests on its own and the
# layering (Support below Scripts below Meshes …) is enforced by the linker.
function(tolvan_core_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    # The core knows no window: Core, Gui (QImage only), Network, Concurrent, QCoro, libdeflate.
    target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_DEPENDS})
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wpedantic)
    target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS)
    target_precompile_headers(${name} PRIVATE <QtCore/QString> <QtCore/QByteArray> <QtCore/QList>
                              <QtCore/QJsonObject> <QtCore/QHash> <vector> <optional> <variant>)
    set_property(GLOBAL APPEND PROPERTY TOLVAN_CORE_LIBRARIES ${name})
endfunction()

# tolvan_test(<name> SOURCES ... LIBS ... [GL] [TIMEOUT s])
# One Qt Test executable per test file; TOLVAN_TEST_MAIN gives each run a fresh temporary
# HOME and XDG folders so nothing touches the user's real data. GL tests run under xvfb-run.
function(tolvan_test name)
    cmake_parse_arguments(ARG "GL" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_compile_definitions(${name} PRIVATE
        TOLVAN_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
        TOLVAN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set(env "LC_ALL=C.UTF-8")
    if(ARG_GL)
        add_test(NAME ${name} COMMAND xvfb-run -a $<TARGET_FILE:${name}>)
        list(APPEND env "QT_QPA_PLATFORM=xcb" "LIBGL_ALWAYS_SOFTWARE=1")
    else()
        add_test(NAME ${name} COMMAND $<TARGET_FILE:${name}>)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT})
endfunction()

# tolvan_lib3mf_peer(<program> <source> TEST <test> DEFINE <macro>)
# A small program against lib3mf that a test runs as an independent reader or writer of 3MF;
# the test finds it through the macro, which holds the program's path.
function(tolvan_lib3mf_peer program source)
    cmake_parse_arguments(ARG "" "TEST;DEFINE" "" ${ARGN})
    add_executable(${program} ${source})
    set_target_properties(${program} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${program} PRIVATE Lib3MF::Lib3MF)
    add_dependencies(${ARG_TEST} ${program})
    target_compile_definitions(${ARG_TEST} PRIVATE ${ARG_DEFINE}="$<TARGET_FILE:${program}>")
endfunction()
