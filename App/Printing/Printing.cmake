# The application's half of printing: the slicer print profiles kept as resources. A library the
# tests link; it needs no widgets.
add_library(tolvan_printing
    ${TOLVAN_FOLDER}/BambuProfiles.cpp ${TOLVAN_FOLDER}/BambuProfiles.h
    ${PROJECT_SOURCE_DIR}/Resources/Profiles/profiles.qrc
)
set_target_properties(tolvan_printing PROPERTIES AUTORCC ON)
target_include_directories(tolvan_printing PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tolvan_printing PUBLIC wexacore_printing wexacore_export Qt6::Core)
target_compile_definitions(tolvan_printing PUBLIC QT_NO_KEYWORDS)
