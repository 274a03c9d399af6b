# The library sidebar of the main window: its list of projects and groups, the project rows, and
# the sheets that name groups, make new models and rename projects. A library the tests link; the
# window places the sidebar.
add_library(tolvan_sidebar
    ${TOLVAN_FOLDER}/EmptyState.cpp ${TOLVAN_FOLDER}/EmptyState.h
    ${TOLVAN_FOLDER}/GroupHeaderMenu.cpp ${TOLVAN_FOLDER}/GroupHeaderMenu.h
    ${TOLVAN_FOLDER}/GroupNameSheet.cpp ${TOLVAN_FOLDER}/GroupNameSheet.h
    ${TOLVAN_FOLDER}/LibraryNameSheet.cpp ${TOLVAN_FOLDER}/LibraryNameSheet.h
    ${TOLVAN_FOLDER}/LibraryPanels.cpp ${TOLVAN_FOLDER}/LibraryPanels.h
    ${TOLVAN_FOLDER}/LibrarySheets.cpp ${TOLVAN_FOLDER}/LibrarySheets.h
    ${TOLVAN_FOLDER}/LibrarySidebar.cpp ${TOLVAN_FOLDER}/LibrarySidebar.h
    ${TOLVAN_FOLDER}/NewModelSheet.cpp ${TOLVAN_FOLDER}/NewModelSheet.h
    ${TOLVAN_FOLDER}/ProjectRow.cpp ${TOLVAN_FOLDER}/ProjectRow.h
    ${TOLVAN_FOLDER}/ProjectRowLayout.cpp ${TOLVAN_FOLDER}/ProjectRowLayout.h
    ${TOLVAN_FOLDER}/ProjectRowMenu.cpp ${TOLVAN_FOLDER}/ProjectRowMenu.h
    ${TOLVAN_FOLDER}/RenameSheet.cpp ${TOLVAN_FOLDER}/RenameSheet.h
    ${TOLVAN_FOLDER}/SidebarDelegate.cpp ${TOLVAN_FOLDER}/SidebarDelegate.h
    ${TOLVAN_FOLDER}/SidebarFooter.cpp ${TOLVAN_FOLDER}/SidebarFooter.h
    ${TOLVAN_FOLDER}/SidebarItems.cpp ${TOLVAN_FOLDER}/SidebarItems.h
    ${TOLVAN_FOLDER}/SidebarRow.h
    ${TOLVAN_FOLDER}/TildePath.cpp ${TOLVAN_FOLDER}/TildePath.h
)
target_include_directories(tolvan_sidebar PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tolvan_sidebar PUBLIC tolvan_studio tolvan_theme Qt6::Widgets)
target_compile_definitions(tolvan_sidebar PUBLIC QT_NO_KEYWORDS)
