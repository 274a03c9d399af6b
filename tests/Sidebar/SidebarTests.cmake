tolvan_test(tst_tildepath SOURCES ${TOLVAN_FOLDER}/tst_tildepath.cpp LIBS tolvan_sidebar)
# The sidebar's requests are joined to the window model as the window joins them.
tolvan_test(tst_librarysidebar SOURCES ${TOLVAN_FOLDER}/tst_librarysidebar.cpp
    ${TOLVAN_FOLDER}/SidebarTest.h LIBS tolvan_sidebar tolvan_window)
# The sheets take the keyboard focus and answer Return and Escape: a real X server.
tolvan_test(tst_librarysheets GL SOURCES ${TOLVAN_FOLDER}/tst_librarysheets.cpp
    ${TOLVAN_FOLDER}/SidebarTest.h LIBS tolvan_sidebar tolvan_window)
