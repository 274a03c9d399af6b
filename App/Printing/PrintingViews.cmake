# The views of printing: the export sheet with the twelve print settings, and the printers,
# slicers and library panes of the settings window. A library the tests link.
add_library(tolvan_printingviews
    ${TOLVAN_FOLDER}/Chip.cpp ${TOLVAN_FOLDER}/Chip.h
    ${TOLVAN_FOLDER}/ChipRow.cpp ${TOLVAN_FOLDER}/ChipRow.h
    ${TOLVAN_FOLDER}/ColourSwatches.cpp ${TOLVAN_FOLDER}/ColourSwatches.h
    ${TOLVAN_FOLDER}/ExportSheet.cpp ${TOLVAN_FOLDER}/ExportSheet.h
    ${TOLVAN_FOLDER}/LibraryPane.cpp ${TOLVAN_FOLDER}/LibraryPane.h
    ${TOLVAN_FOLDER}/PaneParts.cpp ${TOLVAN_FOLDER}/PaneParts.h
    ${TOLVAN_FOLDER}/PaneRow.cpp ${TOLVAN_FOLDER}/PaneRow.h
    ${TOLVAN_FOLDER}/PrinterRow.cpp ${TOLVAN_FOLDER}/PrinterRow.h
    ${TOLVAN_FOLDER}/PrintersPane.cpp ${TOLVAN_FOLDER}/PrintersPane.h
    ${TOLVAN_FOLDER}/SlicerRow.cpp ${TOLVAN_FOLDER}/SlicerRow.h
    ${TOLVAN_FOLDER}/SlicersPane.cpp ${TOLVAN_FOLDER}/SlicersPane.h
)
target_include_directories(tolvan_printingviews PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tolvan_printingviews PUBLIC tolvan_theme tolvan_inspector tolvan_studio Qt6::Widgets)
target_compile_definitions(tolvan_printingviews PUBLIC QT_NO_KEYWORDS)
