# What a click on the stage picks: the part's triangle tree, the ray cast through it, the snaps
# of the measure tool, and the marks of the measuring picks. No view: the stage view and the
# tests call it alike.
tolvan_core_library(wexacore_pick
    SOURCES
        ${TOLVAN_FOLDER}/MeasureMark.cpp ${TOLVAN_FOLDER}/MeasureMark.h
        ${TOLVAN_FOLDER}/MeasureSnap.cpp ${TOLVAN_FOLDER}/MeasureSnap.h
        ${TOLVAN_FOLDER}/StagePick.cpp ${TOLVAN_FOLDER}/StagePick.h
        ${TOLVAN_FOLDER}/TriangleTree.cpp ${TOLVAN_FOLDER}/TriangleTree.h
    DEPENDS wexacore_stage wexacore_paint wexacore_tasks QCoro6::Core Qt6::Concurrent
)
