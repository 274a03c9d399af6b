tolvan_test(tst_scadparser SOURCES ${TOLVAN_FOLDER}/tst_scadparser.cpp LIBS wexacore_scripts)
tolvan_test(tst_paramvalue SOURCES ${TOLVAN_FOLDER}/tst_paramvalue.cpp LIBS wexacore_scripts)
tolvan_test(tst_defines SOURCES ${TOLVAN_FOLDER}/tst_defines.cpp LIBS wexacore_scripts)
tolvan_test(tst_scriptsettings SOURCES ${TOLVAN_FOLDER}/tst_scriptsettings.cpp LIBS wexacore_scripts)
