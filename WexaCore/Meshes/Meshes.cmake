# Meshes, colours and the ZIP and 3MF formats. Core only: no window code.
tolvan_core_library(wexacore_meshes
    SOURCES
        ${TOLVAN_FOLDER}/BuiltMesh.h
        ${TOLVAN_FOLDER}/ColourError.cpp ${TOLVAN_FOLDER}/ColourError.h
        ${TOLVAN_FOLDER}/FloatText.cpp ${TOLVAN_FOLDER}/FloatText.h
        ${TOLVAN_FOLDER}/InflateTables.cpp ${TOLVAN_FOLDER}/InflateTables.h
        ${TOLVAN_FOLDER}/Inflater.cpp ${TOLVAN_FOLDER}/Inflater.h
        ${TOLVAN_FOLDER}/LargeBuffer.cpp ${TOLVAN_FOLDER}/LargeBuffer.h
        ${TOLVAN_FOLDER}/MeshColours.cpp ${TOLVAN_FOLDER}/MeshColours.h
        ${TOLVAN_FOLDER}/MeshError.h
        ${TOLVAN_FOLDER}/ModelReader.cpp ${TOLVAN_FOLDER}/ModelReader.h
        ${TOLVAN_FOLDER}/ReadAhead.cpp ${TOLVAN_FOLDER}/ReadAhead.h
        ${TOLVAN_FOLDER}/RGB.cpp ${TOLVAN_FOLDER}/RGB.h
        ${TOLVAN_FOLDER}/StlMesh.cpp ${TOLVAN_FOLDER}/StlMesh.h
        ${TOLVAN_FOLDER}/ThreeMFError.cpp ${TOLVAN_FOLDER}/ThreeMFError.h
        ${TOLVAN_FOLDER}/ThreeMFRead.cpp ${TOLVAN_FOLDER}/ThreeMFRead.h
        ${TOLVAN_FOLDER}/XmlEntities.cpp ${TOLVAN_FOLDER}/XmlEntities.h
        ${TOLVAN_FOLDER}/XmlScanner.h
        ${TOLVAN_FOLDER}/Zip.cpp ${TOLVAN_FOLDER}/Zip.h
        ${TOLVAN_FOLDER}/ZipStream.cpp ${TOLVAN_FOLDER}/ZipStream.h
        ${TOLVAN_FOLDER}/ZipArchive.cpp ${TOLVAN_FOLDER}/ZipArchive.h
        ${TOLVAN_FOLDER}/ZipEntryStream.cpp ${TOLVAN_FOLDER}/ZipEntryStream.h
        ${TOLVAN_FOLDER}/ZipWriteError.h
    DEPENDS wexacore_support PkgConfig::LIBDEFLATE
)
