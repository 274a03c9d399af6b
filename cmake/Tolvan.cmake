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
    # The core knows no window: Core, Gui (pictures only: QImage with its readers and writers,
    # and a QPainter onto a QImage, which needs no display), Network, Concurrent, QCoro,
    # libdeflate. Nothing here opens a window or asks the desktop.
    target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_DEPENDS})
    target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS)
    set_property(GLOBAL APPEND PROPERTY TOLVAN_CORE_LIBRARIES ${name})
    set_property(GLOBAL PROPERTY TOLVAN_LAYER_${name} ${TOLVAN_LAYER})
    set_property(GLOBAL PROPERTY TOLVAN_DEPENDS_${name} ${ARG_DEPENDS})
endfunction()

# The headers most sources of a kind include, for their precompiled header.
set(TOLVAN_CORE_HEADERS
    <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray> <QtCore/QList> <QtCore/QHash>
    <QtCore/QSet> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QDir> <QtCore/QDateTime>
    <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QDebug>
    <QtCore/QUuid> <QtCore/QObject> <QtCore/QRegularExpression> <QtCore/QUrl>
    <qcoro/qcorotask.h> <algorithm> <array> <cmath> <functional> <memory> <optional> <variant>
    <vector>)
set(TOLVAN_WIDGET_HEADERS
    <QtCore/QPointer> <QtCore/QTimer> <QtCore/QEvent> <QtGui/QPainter> <QtGui/QPainterPath>
    <QtGui/QColor> <QtGui/QKeyEvent> <QtWidgets/QWidget> <QtWidgets/QHBoxLayout>
    <QtWidgets/QVBoxLayout> <QtWidgets/QPushButton> <QtWidgets/QToolButton> <QtWidgets/QLabel>
    <QtWidgets/QLineEdit> <QtWidgets/QMenu>)
set(TOLVAN_TEST_HEADERS <QtCore/QTemporaryDir> <QtCore/QProcess> <QtTest/QTest> <QtTest/QSignalSpy>)

# tolvan_precompiled_header(<name> LIBS ... HEADERS ...)
# Parsing Qt's headers is most of a translation unit's compile time, so each folder's targets
# share one precompiled header, made once by an object library of its own and taken up by
# tolvan_reuse_precompiled_header(). Its users must agree with it on the value of every macro it
# defines, on -fPIC and on the optimisation level; the project's Qt targets all do, and a macro a
# user adds (a library's _EXPORTS, a test's peer path) is allowed.
function(tolvan_precompiled_header name)
    cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
    # GCC would not take it up (see below): it is not made at all.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        return()
    endif()
    set(source "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "// Only the precompiled header is made here.\n")
    add_library(${name} OBJECT "${source}")
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE QT_NO_KEYWORDS)
    target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# tolvan_reuse_precompiled_header(<name>)
# Every target declared so far in the calling folder takes up the precompiled header <name>,
# except programs that use no Qt (AUTOMOC off), whose flags differ from it. clang allows the
# users' extra macros; see below for GCC.
function(tolvan_reuse_precompiled_header name)
    # GCC takes up a precompiled header only when every macro and include folder of the user
    # agrees with its own, and the layers' libraries link different Qt modules (QT_GUI_LIB, the
    # QCoro headers): under GCC each source parses its headers itself.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        return()
    endif()
    get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        get_target_property(automoc ${target} AUTOMOC)
        if(target STREQUAL name OR NOT automoc OR type STREQUAL "INTERFACE_LIBRARY"
                OR type STREQUAL "UTILITY")
            continue()
        endif()
        target_precompile_headers(${target} REUSE_FROM ${name})
    endforeach()
endfunction()

# tolvan_unity_build()
# The libraries declared so far in the calling folder compile their sources eight to a unit: the
# headers and templates the files of one library share are then parsed and optimised once per
# unit instead of once per file, which more than halves a fresh build.
function(tolvan_unity_build)
    get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "STATIC_LIBRARY")
            set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        endif()
    endforeach()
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
    # Line tables are enough for a test's backtrace; full debug information stays with the
    # libraries under test, where stepping through code helps.
    target_compile_options(${name} PRIVATE -g1)
    # A test's classes are moc'ed into its own source, so AUTOMOC's collection file is empty and
    # loading the precompiled header would be all its cost.
    set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp"
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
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
    # A test of the core alone (no window library, no display) is labelled "core" and built by
    # the core_tests target: the sanitizer run takes these.
    set(window_libraries ${ARG_LIBS})
    list(FILTER window_libraries INCLUDE REGEX "^tolvan_")
    if(NOT window_libraries AND NOT ARG_GL)
        tolvan_core_test(${name})
    endif()
endfunction()

# tolvan_core_test(<name>)
# Labels the test <name>, whose program is the target <name>, as one of the core alone.
function(tolvan_core_test name)
    set_property(TEST ${name} APPEND PROPERTY LABELS core)
    if(NOT TARGET core_tests)
        add_custom_target(core_tests)
    endif()
    add_dependencies(core_tests ${name})
endfunction()

# tolvan_test_fixture(<name> SOURCES ... LIBS ...)
# Code that several tests share (a fake provider, a fake host), compiled once into a static
# library that those tests list among their LIBS.
function(tolvan_test_fixture name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/tests")
    target_compile_options(${name} PRIVATE -g1)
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
