# The build history store and the names of files and builds.
tolvan_core_library(wexacore_runs
    SOURCES
        ${TOLVAN_FOLDER}/BuildName.cpp ${TOLVAN_FOLDER}/BuildName.h
        ${TOLVAN_FOLDER}/ExportNamer.cpp ${TOLVAN_FOLDER}/ExportNamer.h
    DEPENDS wexacore_support
)
