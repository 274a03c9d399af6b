tolvan_test(tst_desktopentry SOURCES ${TOLVAN_FOLDER}/tst_desktopentry.cpp LIBS wexacore_launch)
tolvan_test(tst_desktopexec SOURCES ${TOLVAN_FOLDER}/tst_desktopexec.cpp LIBS wexacore_launch)
tolvan_test(tst_openwith SOURCES ${TOLVAN_FOLDER}/tst_openwith.cpp LIBS wexacore_launch)
tolvan_test(tst_launcher SOURCES ${TOLVAN_FOLDER}/tst_launcher.cpp LIBS wexacore_launch)
