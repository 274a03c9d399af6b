tolvan_core_library(wexacore_support
    SOURCES
        ${TOLVAN_FOLDER}/AtomicFile.cpp ${TOLVAN_FOLDER}/AtomicFile.h
        ${TOLVAN_FOLDER}/AtomicFileWriter.h
        ${TOLVAN_FOLDER}/Blanks.cpp ${TOLVAN_FOLDER}/Blanks.h
        ${TOLVAN_FOLDER}/BlobStore.cpp ${TOLVAN_FOLDER}/BlobStore.h
        ${TOLVAN_FOLDER}/Error.h
        ${TOLVAN_FOLDER}/FileError.h
        ${TOLVAN_FOLDER}/KindedError.h
        ${TOLVAN_FOLDER}/Json.cpp ${TOLVAN_FOLDER}/Json.h
        ${TOLVAN_FOLDER}/MappedFile.cpp ${TOLVAN_FOLDER}/MappedFile.h
        ${TOLVAN_FOLDER}/ModelError.cpp ${TOLVAN_FOLDER}/ModelError.h
        ${TOLVAN_FOLDER}/NaturalOrder.cpp ${TOLVAN_FOLDER}/NaturalOrder.h
        ${TOLVAN_FOLDER}/NumberText.cpp ${TOLVAN_FOLDER}/NumberText.h
        ${TOLVAN_FOLDER}/PerceivedText.cpp ${TOLVAN_FOLDER}/PerceivedText.h
        ${TOLVAN_FOLDER}/QueuedFileWriter.cpp ${TOLVAN_FOLDER}/QueuedFileWriter.h
        ${TOLVAN_FOLDER}/RegularFile.cpp ${TOLVAN_FOLDER}/RegularFile.h
        ${TOLVAN_FOLDER}/TemporarySweep.cpp ${TOLVAN_FOLDER}/TemporarySweep.h
)
