# The build history store, the rules that reuse earlier builds, history cards, and the names of
# files and builds.
tolvan_core_library(wexacore_runs
    SOURCES
        ${TOLVAN_FOLDER}/BuildCard.h
        ${TOLVAN_FOLDER}/BuildName.cpp ${TOLVAN_FOLDER}/BuildName.h
        ${TOLVAN_FOLDER}/BuildReuse.cpp ${TOLVAN_FOLDER}/BuildReuse.h
        ${TOLVAN_FOLDER}/CoarseCard.cpp ${TOLVAN_FOLDER}/CoarseCard.h
        ${TOLVAN_FOLDER}/DragFile.cpp ${TOLVAN_FOLDER}/DragFile.h
        ${TOLVAN_FOLDER}/ExportNamer.cpp ${TOLVAN_FOLDER}/ExportNamer.h
        ${TOLVAN_FOLDER}/ExportRecord.cpp ${TOLVAN_FOLDER}/ExportRecord.h
        ${TOLVAN_FOLDER}/HistoryLock.cpp ${TOLVAN_FOLDER}/HistoryLock.h
        ${TOLVAN_FOLDER}/HistoryValues.cpp ${TOLVAN_FOLDER}/HistoryValues.h
        ${TOLVAN_FOLDER}/PreviewQuality.cpp ${TOLVAN_FOLDER}/PreviewQuality.h
        ${TOLVAN_FOLDER}/ParamImport.cpp ${TOLVAN_FOLDER}/ParamImport.h
        ${TOLVAN_FOLDER}/PreviewSlot.cpp ${TOLVAN_FOLDER}/PreviewSlot.h
        ${TOLVAN_FOLDER}/Run.cpp ${TOLVAN_FOLDER}/Run.h
        ${TOLVAN_FOLDER}/RunCards.cpp ${TOLVAN_FOLDER}/RunCards.h
        ${TOLVAN_FOLDER}/RunDrag.cpp ${TOLVAN_FOLDER}/RunDrag.h
        ${TOLVAN_FOLDER}/RunIndex.cpp ${TOLVAN_FOLDER}/RunIndex.h
        ${TOLVAN_FOLDER}/RunRecords.cpp ${TOLVAN_FOLDER}/RunRecords.h
        ${TOLVAN_FOLDER}/RunStore.cpp ${TOLVAN_FOLDER}/RunStore.h
        ${TOLVAN_FOLDER}/RunStoreMoves.cpp
        ${TOLVAN_FOLDER}/RenamedScript.h
        ${TOLVAN_FOLDER}/RunSweep.cpp ${TOLVAN_FOLDER}/RunSweep.h
        ${TOLVAN_FOLDER}/RunStoreError.h
        ${TOLVAN_FOLDER}/SourceKey.cpp ${TOLVAN_FOLDER}/SourceKey.h
        ${TOLVAN_FOLDER}/StoreDate.cpp ${TOLVAN_FOLDER}/StoreDate.h
    DEPENDS wexacore_support wexacore_scripts wexacore_meshes
)
