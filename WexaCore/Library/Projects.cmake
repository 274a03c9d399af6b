# The library of projects: membership, scan, project list, names, rename, groups, scaffold,
# copy, sample projects and the move from the product's earlier name.
tolvan_core_library(wexacore_library
    SOURCES
        ${TOLVAN_FOLDER}/Library.cpp ${TOLVAN_FOLDER}/Library.h
        ${TOLVAN_FOLDER}/LibraryScan.cpp ${TOLVAN_FOLDER}/LibraryScan.h
        ${TOLVAN_FOLDER}/NoReplaceMove.cpp ${TOLVAN_FOLDER}/NoReplaceMove.h
        ${TOLVAN_FOLDER}/Project.cpp ${TOLVAN_FOLDER}/Project.h
        ${TOLVAN_FOLDER}/ProjectGroups.cpp ${TOLVAN_FOLDER}/ProjectGroups.h
        ${TOLVAN_FOLDER}/ProjectList.cpp ${TOLVAN_FOLDER}/ProjectList.h
        ${TOLVAN_FOLDER}/ProjectName.cpp ${TOLVAN_FOLDER}/ProjectName.h
        ${TOLVAN_FOLDER}/ProjectRename.cpp ${TOLVAN_FOLDER}/ProjectRename.h
        ${TOLVAN_FOLDER}/ProjectSort.cpp ${TOLVAN_FOLDER}/ProjectSort.h
        ${TOLVAN_FOLDER}/ProjectCopy.cpp ${TOLVAN_FOLDER}/ProjectCopy.h
        ${TOLVAN_FOLDER}/ProjectScaffold.cpp ${TOLVAN_FOLDER}/ProjectScaffold.h
        ${TOLVAN_FOLDER}/Rename.cpp ${TOLVAN_FOLDER}/Rename.h
        ${TOLVAN_FOLDER}/RenamedProject.h
        ${TOLVAN_FOLDER}/Samples.cpp ${TOLVAN_FOLDER}/Samples.h
        ${TOLVAN_FOLDER}/ScriptEntry.cpp ${TOLVAN_FOLDER}/ScriptEntry.h
        ${TOLVAN_FOLDER}/TreeCopy.cpp ${TOLVAN_FOLDER}/TreeCopy.h
    DEPENDS wexacore_support wexacore_userdefaults wexacore_runs wexacore_scripts
)
