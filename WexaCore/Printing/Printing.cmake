# Printers and the bed fit check, the print settings of an export and the slicer print profile
# they are written into. Core only: no window code.
tolvan_core_library(wexacore_printing
    SOURCES
        ${TOLVAN_FOLDER}/ExportSettings.cpp ${TOLVAN_FOLDER}/ExportSettings.h
        ${TOLVAN_FOLDER}/FitCheck.cpp ${TOLVAN_FOLDER}/FitCheck.h
        ${TOLVAN_FOLDER}/FitResult.cpp ${TOLVAN_FOLDER}/FitResult.h
        ${TOLVAN_FOLDER}/Printer.cpp ${TOLVAN_FOLDER}/Printer.h
        ${TOLVAN_FOLDER}/PrinterList.cpp ${TOLVAN_FOLDER}/PrinterList.h
        ${TOLVAN_FOLDER}/PrinterSeeds.cpp
        ${TOLVAN_FOLDER}/PrintProfile.cpp ${TOLVAN_FOLDER}/PrintProfile.h
        ${TOLVAN_FOLDER}/PrintSettingsError.h
    DEPENDS wexacore_export wexacore_meshes wexacore_support
)
