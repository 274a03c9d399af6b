# Shared helpers for the project's targets.

# tolvan_core_library(<name> SOURCES ... DEPENDS ...)
# One library per part of a core folder, so it builds and tests on its own. A library's code may
# use only what its DEPENDS give it (a shared library's own link refuses anything else, a static
# one's test link does), and tolvan_check_layers() refuses a DEPENDS on a higher layer than the
# library's own folder.
function(tolvan_core_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    # The core knows no window: Core, Gui (QImage only), Network, Concurrent, QCoro, libdeflate,
    # zlib.
    target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_DEPENDS})
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wpedantic)
    target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS)
    target_precompile_headers(${name} PRIVATE <QtCore/QString> <QtCore/QByteArray> <QtCore/QList>
                              <QtCore/QJsonObject> <QtCore/QHash> <vector> <optional> <variant>)
    set_property(GLOBAL APPEND PROPERTY TOLVAN_CORE_LIBRARIES ${name})
    set_property(GLOBAL PROPERTY TOLVAN_LAYER_${name} ${TOLVAN_LAYER})
    set_property(GLOBAL PROPERTY TOLVAN_DEPENDS_${name} ${ARG_DEPENDS})
endfunction()

# tolvan_check_layers(<layers>)
# Fails the configuration when a core library links a core library of a higher layer; `layers`
# lists the core folders, lowest first.
function(tolvan_check_layers layers)
    get_property(libraries GLOBAL PROPERTY TOLVAN_CORE_LIBRARIES)
    foreach(library ${libraries})
        get_property(layer GLOBAL PROPERTY TOLVAN_LAYER_${library})
        get_property(depends GLOBAL PROPERTY TOLVAN_DEPENDS_${library})
        foreach(dependency ${depends})
            if(NOT dependency IN_LIST libraries)
                continue()
            endif()
            get_property(below GLOBAL PROPERTY TOLVAN_LAYER_${dependency})
            if(below GREATER layer)
                list(GET layers ${layer} own)
                list(GET layers ${below} higher)
                message(FATAL_ERROR "${library} (${own}) links ${dependency} of the higher layer "
                    "${higher}. Move what it needs down to ${own} or below.")
            endif()
        endforeach()
    endforeach()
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
    tolvan_use_peer(${program} TEST ${ARG_TEST} DEFINE ${ARG_DEFINE})
endfunction()

# tolvan_use_peer(<program> TEST <test> DEFINE <macro>)
# A further test that runs a peer program declared elsewhere, found through the macro.
function(tolvan_use_peer program)
    cmake_parse_arguments(ARG "" "TEST;DEFINE" "" ${ARGN})
    add_dependencies(${ARG_TEST} ${program})
    target_compile_definitions(${ARG_TEST} PRIVATE ${ARG_DEFINE}="$<TARGET_FILE:${program}>")
endfunction()
