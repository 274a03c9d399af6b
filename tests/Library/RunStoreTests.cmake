tolvan_test(tst_names SOURCES ${TOLVAN_FOLDER}/tst_names.cpp LIBS wexacore_runs)
tolvan_test(tst_runrecord SOURCES ${TOLVAN_FOLDER}/tst_runrecord.cpp LIBS wexacore_runs)
tolvan_test(tst_runstore SOURCES ${TOLVAN_FOLDER}/tst_runstore.cpp LIBS wexacore_runs)
tolvan_test(tst_runstore_threads SOURCES ${TOLVAN_FOLDER}/tst_runstore_threads.cpp LIBS wexacore_runs)
# A writer that holds a history's lock until it is killed, for the test of abandoned locks.
add_executable(history_lock_holder ${TOLVAN_FOLDER}/history_lock_holder.cpp)
set_target_properties(history_lock_holder PROPERTIES AUTOMOC OFF)
target_link_libraries(history_lock_holder PRIVATE wexacore_runs)
add_dependencies(tst_runstore_threads history_lock_holder)
target_compile_definitions(tst_runstore_threads PRIVATE
    TOLVAN_LOCK_HOLDER="$<TARGET_FILE:history_lock_holder>")
tolvan_test(tst_buildreuse SOURCES ${TOLVAN_FOLDER}/tst_buildreuse.cpp LIBS wexacore_runs)
tolvan_test(tst_dragfile SOURCES ${TOLVAN_FOLDER}/tst_dragfile.cpp LIBS wexacore_runs)
tolvan_test(tst_runstacks SOURCES ${TOLVAN_FOLDER}/tst_runstacks.cpp LIBS wexacore_runs)
tolvan_test(tst_runstore_openscad SOURCES ${TOLVAN_FOLDER}/tst_runstore_openscad.cpp
    LIBS wexacore_runs)
tolvan_test(tst_runvalues SOURCES ${TOLVAN_FOLDER}/tst_runvalues.cpp LIBS wexacore_runs)
