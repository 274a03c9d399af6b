# Shell commands for the agent: one command line in a folder, awaited, with a time limit, an
# output cap and an environment without secrets.
tolvan_core_library(wexacore_shell
    SOURCES
        ${TOLVAN_FOLDER}/ShellCommand.cpp ${TOLVAN_FOLDER}/ShellCommand.h
    DEPENDS wexacore_support wexacore_tasks wexacore_childprocess QCoro6::Core
)
