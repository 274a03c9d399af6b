# The one runner of child processes: the start, the output, the time limit and cancel, the stop of
# the whole process group, and the tie that ends a child with the application.
tolvan_core_library(wexacore_childprocess
    SOURCES
        ${TOLVAN_FOLDER}/ChildProcess.cpp ${TOLVAN_FOLDER}/ChildProcess.h
    DEPENDS wexacore_tasks QCoro6::Core
)
