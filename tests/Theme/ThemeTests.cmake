tolvan_test(tst_theme SOURCES ${TOLVAN_FOLDER}/tst_theme.cpp LIBS tolvan_theme)
