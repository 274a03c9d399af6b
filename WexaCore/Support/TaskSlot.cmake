# The slot of one kind of task (its cancel flag and generation) and the step that runs heavy
# work on the thread pool: the window model's tasks and the core's long-running work share them.
tolvan_core_library(wexacore_tasks
    SOURCES
        ${TOLVAN_FOLDER}/BackgroundWork.cpp ${TOLVAN_FOLDER}/BackgroundWork.h
        ${TOLVAN_FOLDER}/CancelFlag.cpp ${TOLVAN_FOLDER}/CancelFlag.h
        ${TOLVAN_FOLDER}/OffThread.h
        ${TOLVAN_FOLDER}/SerialQueue.cpp ${TOLVAN_FOLDER}/SerialQueue.h
        ${TOLVAN_FOLDER}/TaskCancelled.h
        ${TOLVAN_FOLDER}/TaskSlot.cpp ${TOLVAN_FOLDER}/TaskSlot.h
    DEPENDS QCoro6::Core Qt6::Concurrent
)
