# Paint regions, placement on the bed and measuring: geometry over a built mesh.
tolvan_core_library(wexacore_paint
    SOURCES
        ${TOLVAN_FOLDER}/Measure.cpp ${TOLVAN_FOLDER}/Measure.h
        ${TOLVAN_FOLDER}/MeasurePoint.cpp ${TOLVAN_FOLDER}/MeasurePoint.h
        ${TOLVAN_FOLDER}/MeasureUnit.cpp ${TOLVAN_FOLDER}/MeasureUnit.h
        ${TOLVAN_FOLDER}/PaintError.cpp ${TOLVAN_FOLDER}/PaintError.h
        ${TOLVAN_FOLDER}/PaintRegions.cpp ${TOLVAN_FOLDER}/PaintRegions.h
        ${TOLVAN_FOLDER}/PaintSolid.h
        ${TOLVAN_FOLDER}/PaintSummary.h
        ${TOLVAN_FOLDER}/PaintSummaryBuilder.cpp ${TOLVAN_FOLDER}/PaintSummaryBuilder.h
        ${TOLVAN_FOLDER}/PaintTarget.h
        ${TOLVAN_FOLDER}/PickKind.cpp ${TOLVAN_FOLDER}/PickKind.h
        ${TOLVAN_FOLDER}/Placement.cpp ${TOLVAN_FOLDER}/Placement.h
    DEPENDS wexacore_meshes wexacore_support
)

# 3MF export: one part or several on plates, plain or with a slicer print profile, streamed into
# the target file through a stored ZIP.
tolvan_core_library(wexacore_export
    SOURCES
        ${TOLVAN_FOLDER}/BambuProfile.cpp ${TOLVAN_FOLDER}/BambuProfile.h
        ${TOLVAN_FOLDER}/ThreeMF.cpp ${TOLVAN_FOLDER}/ThreeMF.h
        ${TOLVAN_FOLDER}/ThreeMFFailure.cpp ${TOLVAN_FOLDER}/ThreeMFFailure.h
        ${TOLVAN_FOLDER}/ThreeMFGeometry.cpp ${TOLVAN_FOLDER}/ThreeMFGeometry.h
        ${TOLVAN_FOLDER}/ThreeMFPlate.h
        ${TOLVAN_FOLDER}/ThreeMFText.cpp ${TOLVAN_FOLDER}/ThreeMFText.h
    DEPENDS wexacore_meshes wexacore_support Qt6::Concurrent
)

# The plates of a script drawn as plate modules, and the wrapper that builds one of them.
tolvan_core_library(wexacore_plates
    SOURCES
        ${TOLVAN_FOLDER}/MultiPlate.cpp ${TOLVAN_FOLDER}/MultiPlate.h
        ${TOLVAN_FOLDER}/PlateWrapper.cpp ${TOLVAN_FOLDER}/PlateWrapper.h
        ${TOLVAN_FOLDER}/PlateWrapperError.h
    DEPENDS wexacore_scripts wexacore_support
)

# A picture as a model receives it; shared by the picture reader and the provider encodings.
tolvan_core_library(wexacore_toolimage
    SOURCES
        ${TOLVAN_FOLDER}/ToolImage.cpp ${TOLVAN_FOLDER}/ToolImage.h
)

# Pictures prepared for a language model: decoded at a bounded size, re-encoded as JPEG.
# GLOBAL: the tests make their HEIF pictures with the library itself.
pkg_check_modules(LIBHEIF REQUIRED IMPORTED_TARGET GLOBAL libheif)
find_package(Qt6 REQUIRED COMPONENTS Gui)
tolvan_core_library(wexacore_pictures
    SOURCES
        ${TOLVAN_FOLDER}/HeifImage.cpp ${TOLVAN_FOLDER}/HeifImage.h
        ${TOLVAN_FOLDER}/ImageFile.cpp ${TOLVAN_FOLDER}/ImageFile.h
        ${TOLVAN_FOLDER}/PictureSize.cpp ${TOLVAN_FOLDER}/PictureSize.h
    DEPENDS Qt6::Gui wexacore_toolimage wexacore_support
)
# Only libheif's header: the library is loaded with the first HEIF picture.
target_include_directories(wexacore_pictures
    PRIVATE $<TARGET_PROPERTY:PkgConfig::LIBHEIF,INTERFACE_INCLUDE_DIRECTORIES>)
