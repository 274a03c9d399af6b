# The user's settings store: one JSON file per domain in the XDG config folder.
tolvan_core_library(wexacore_userdefaults
    SOURCES
        ${TOLVAN_FOLDER}/UserDefaults.cpp ${TOLVAN_FOLDER}/UserDefaults.h
        ${TOLVAN_FOLDER}/DefaultsError.h
    DEPENDS wexacore_support
)
