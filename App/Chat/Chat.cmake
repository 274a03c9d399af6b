# The views of the agent's chat: so far the sheets that ask before a shell command runs and
# before a read-only script is rewritten.
add_library(tolvan_chat STATIC
    ${TOLVAN_FOLDER}/ApprovalSheet.cpp ${TOLVAN_FOLDER}/ApprovalSheet.h
    ${TOLVAN_FOLDER}/CommandApprovalSheet.cpp ${TOLVAN_FOLDER}/CommandApprovalSheet.h
    ${TOLVAN_FOLDER}/CommandText.cpp ${TOLVAN_FOLDER}/CommandText.h
    ${TOLVAN_FOLDER}/CommandView.cpp ${TOLVAN_FOLDER}/CommandView.h
    ${TOLVAN_FOLDER}/PathLines.cpp ${TOLVAN_FOLDER}/PathLines.h
    ${TOLVAN_FOLDER}/RequestSheets.cpp ${TOLVAN_FOLDER}/RequestSheets.h
    ${TOLVAN_FOLDER}/WriteApprovalSheet.cpp ${TOLVAN_FOLDER}/WriteApprovalSheet.h
)
target_include_directories(tolvan_chat PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tolvan_chat PUBLIC tolvan_theme tolvan_studio Qt6::Widgets)
target_compile_options(tolvan_chat PRIVATE -Wall -Wextra -Wpedantic)
target_compile_definitions(tolvan_chat PUBLIC QT_NO_KEYWORDS)
