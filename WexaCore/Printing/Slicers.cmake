# The slicers a build is handed to, the catalogue that seeds their list, and their error.
tolvan_core_library(wexacore_slicers
    SOURCES
        ${TOLVAN_FOLDER}/Slicer.cpp ${TOLVAN_FOLDER}/Slicer.h
        ${TOLVAN_FOLDER}/SlicerCatalog.cpp ${TOLVAN_FOLDER}/SlicerCatalog.h
        ${TOLVAN_FOLDER}/SlicerError.h
    DEPENDS wexacore_launch
)
