# Printers and the bed fit check, the print settings of an export, the slicer print profile they
# are written into and the Bambu profiles kept as resources. Core only: no window code.
tolvan_core_library(wexacore_printing
    SOURCES
        ${TOLVAN_FOLDER}/BambuProfiles.cpp ${TOLVAN_FOLDER}/BambuProfiles.h
        ${TOLVAN_FOLDER}/ExportSettings.cpp ${TOLVAN_FOLDER}/ExportSettings.h
        ${TOLVAN_FOLDER}/FitCheck.cpp ${TOLVAN_FOLDER}/FitCheck.h
        ${TOLVAN_FOLDER}/FitResult.cpp ${TOLVAN_FOLDER}/FitResult.h
        ${TOLVAN_FOLDER}/Printer.cpp ${TOLVAN_FOLDER}/Printer.h
        ${TOLVAN_FOLDER}/PrinterList.cpp ${TOLVAN_FOLDER}/PrinterList.h
        ${TOLVAN_FOLDER}/PrintProfile.cpp ${TOLVAN_FOLDER}/PrintProfile.h
        ${TOLVAN_FOLDER}/PrintSettingsError.h
        ${PROJECT_SOURCE_DIR}/Resources/Profiles/profiles.qrc
    DEPENDS wexacore_export wexacore_meshes wexacore_support
)
set_target_properties(wexacore_printing PROPERTIES AUTORCC ON)
