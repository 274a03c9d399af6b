# The one runner of child processes: the start, the output, the time limit and cancel, the stop of
# the whole process group, and the ties that end a child, or its whole group, with the application.
tolvan_core_library(wexacore_childprocess
    SOURCES
        ${TOLVAN_FOLDER}/ChildProcess.cpp ${TOLVAN_FOLDER}/ChildProcess.h
        ${TOLVAN_FOLDER}/GroupReaper.cpp ${TOLVAN_FOLDER}/GroupReaper.h
    DEPENDS wexacore_tasks QCoro6::Core
)
