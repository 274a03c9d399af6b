# The views of the agent's chat: so far the sheet that asks before a shell command runs.
add_library(tolvan_chat STATIC
    ${TOLVAN_FOLDER}/ChatSteps.cpp ${TOLVAN_FOLDER}/ChatSteps.h
    ${TOLVAN_FOLDER}/ModelCaption.cpp ${TOLVAN_FOLDER}/ModelCaption.h
    ${TOLVAN_FOLDER}/CommandApprovalSheet.cpp ${TOLVAN_FOLDER}/CommandApprovalSheet.h
    ${TOLVAN_FOLDER}/CommandSheets.cpp ${TOLVAN_FOLDER}/CommandSheets.h
    ${TOLVAN_FOLDER}/CommandText.cpp ${TOLVAN_FOLDER}/CommandText.h
    ${TOLVAN_FOLDER}/CommandView.cpp ${TOLVAN_FOLDER}/CommandView.h
    ${TOLVAN_FOLDER}/PathLines.cpp ${TOLVAN_FOLDER}/PathLines.h
)
target_include_directories(tolvan_chat PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tolvan_chat PUBLIC tolvan_theme tolvan_inspector tolvan_studio wexacore_providers Qt6::Widgets)
target_compile_options(tolvan_chat PRIVATE -Wall -Wextra -Wpedantic)
target_compile_definitions(tolvan_chat PUBLIC QT_NO_KEYWORDS)
