tolvan_test(tst_names SOURCES ${TOLVAN_FOLDER}/tst_names.cpp LIBS wexacore_runs)
tolvan_test(tst_runrecord SOURCES ${TOLVAN_FOLDER}/tst_runrecord.cpp LIBS wexacore_runs)
tolvan_test(tst_runstore SOURCES ${TOLVAN_FOLDER}/tst_runstore.cpp LIBS wexacore_runs)
tolvan_test(tst_runstore_threads SOURCES ${TOLVAN_FOLDER}/tst_runstore_threads.cpp LIBS wexacore_runs)
tolvan_test(tst_buildreuse SOURCES ${TOLVAN_FOLDER}/tst_buildreuse.cpp LIBS wexacore_runs)
tolvan_test(tst_runstacks SOURCES ${TOLVAN_FOLDER}/tst_runstacks.cpp LIBS wexacore_runs)
tolvan_test(tst_runstore_openscad SOURCES ${TOLVAN_FOLDER}/tst_runstore_openscad.cpp
    LIBS wexacore_runs)
