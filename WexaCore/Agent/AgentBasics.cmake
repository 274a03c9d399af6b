# The agent's error type and the line diff shown for rewritten files.
tolvan_core_library(wexacore_agentbasics
    SOURCES
        ${TOLVAN_FOLDER}/ModelError.cpp ${TOLVAN_FOLDER}/ModelError.h
        ${TOLVAN_FOLDER}/TextDiff.cpp ${TOLVAN_FOLDER}/TextDiff.h
    DEPENDS wexacore_support
)
