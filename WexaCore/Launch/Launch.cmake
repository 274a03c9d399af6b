# The launcher: desktop entries and the XDG folders that hold them, the MIME types and
# mimeapps.list choices that say which application opens a file, and starting programs on their
# own without a shell, and showing a file in the file manager. Slicers, the open-with offer,
# opening files in an editor, revealing builds and opening web pages use it.
find_package(Qt6 REQUIRED COMPONENTS DBus)
tolvan_core_library(wexacore_launch
    SOURCES
        ${TOLVAN_FOLDER}/Applications.cpp ${TOLVAN_FOLDER}/Applications.h
        ${TOLVAN_FOLDER}/DesktopEntry.cpp ${TOLVAN_FOLDER}/DesktopEntry.h
        ${TOLVAN_FOLDER}/DesktopExec.cpp ${TOLVAN_FOLDER}/DesktopExec.h
        ${TOLVAN_FOLDER}/FileReveal.cpp ${TOLVAN_FOLDER}/FileReveal.h
        ${TOLVAN_FOLDER}/FileTypes.cpp ${TOLVAN_FOLDER}/FileTypes.h
        ${TOLVAN_FOLDER}/KeyFile.cpp ${TOLVAN_FOLDER}/KeyFile.h
        ${TOLVAN_FOLDER}/LaunchEnvironment.cpp ${TOLVAN_FOLDER}/LaunchEnvironment.h
        ${TOLVAN_FOLDER}/LaunchError.h
        ${TOLVAN_FOLDER}/Launcher.cpp ${TOLVAN_FOLDER}/Launcher.h
        ${TOLVAN_FOLDER}/MimeApps.cpp ${TOLVAN_FOLDER}/MimeApps.h
        ${TOLVAN_FOLDER}/OpenWith.cpp ${TOLVAN_FOLDER}/OpenWith.h
        ${TOLVAN_FOLDER}/XdgOpen.cpp ${TOLVAN_FOLDER}/XdgOpen.h
    DEPENDS wexacore_support wexacore_childprocess Qt6::Gui Qt6::DBus QCoro6::Core
)
