# The views of the agent's chat: the chat pane with its header, transcript, message box and model
# caption, the small views it builds them from, and the sheets that ask before a shell command
# runs and before a read-only script is rewritten.
add_library(tolvan_chat
    ${TOLVAN_FOLDER}/ApprovalSheet.cpp ${TOLVAN_FOLDER}/ApprovalSheet.h
    ${TOLVAN_FOLDER}/AttachmentChip.cpp ${TOLVAN_FOLDER}/AttachmentChip.h
    ${TOLVAN_FOLDER}/BubbleAction.cpp ${TOLVAN_FOLDER}/BubbleAction.h
    ${TOLVAN_FOLDER}/CallIcon.cpp ${TOLVAN_FOLDER}/CallIcon.h
    ${TOLVAN_FOLDER}/CallStep.cpp ${TOLVAN_FOLDER}/CallStep.h
    ${TOLVAN_FOLDER}/ChatHeader.cpp ${TOLVAN_FOLDER}/ChatHeader.h
    ${TOLVAN_FOLDER}/ChatPane.cpp ${TOLVAN_FOLDER}/ChatPane.h
    ${TOLVAN_FOLDER}/ChatSteps.cpp ${TOLVAN_FOLDER}/ChatSteps.h
    ${TOLVAN_FOLDER}/ChatTranscript.cpp ${TOLVAN_FOLDER}/ChatTranscript.h
    ${TOLVAN_FOLDER}/ChatView.cpp ${TOLVAN_FOLDER}/ChatView.h
    ${TOLVAN_FOLDER}/CircleButton.cpp ${TOLVAN_FOLDER}/CircleButton.h
    ${TOLVAN_FOLDER}/CommandApprovalSheet.cpp ${TOLVAN_FOLDER}/CommandApprovalSheet.h
    ${TOLVAN_FOLDER}/CommandText.cpp ${TOLVAN_FOLDER}/CommandText.h
    ${TOLVAN_FOLDER}/CommandView.cpp ${TOLVAN_FOLDER}/CommandView.h
    ${TOLVAN_FOLDER}/Composer.cpp ${TOLVAN_FOLDER}/Composer.h
    ${TOLVAN_FOLDER}/EmptyChat.cpp ${TOLVAN_FOLDER}/EmptyChat.h
    ${TOLVAN_FOLDER}/MessageField.cpp ${TOLVAN_FOLDER}/MessageField.h
    ${TOLVAN_FOLDER}/MessageRow.cpp ${TOLVAN_FOLDER}/MessageRow.h
    ${TOLVAN_FOLDER}/MessageText.cpp ${TOLVAN_FOLDER}/MessageText.h
    ${TOLVAN_FOLDER}/ModelCaption.cpp ${TOLVAN_FOLDER}/ModelCaption.h
    ${TOLVAN_FOLDER}/PathLines.cpp ${TOLVAN_FOLDER}/PathLines.h
    ${TOLVAN_FOLDER}/RequestSheets.cpp ${TOLVAN_FOLDER}/RequestSheets.h
    ${TOLVAN_FOLDER}/RoundedSurface.cpp ${TOLVAN_FOLDER}/RoundedSurface.h
    ${TOLVAN_FOLDER}/RowButton.cpp ${TOLVAN_FOLDER}/RowButton.h
    ${TOLVAN_FOLDER}/ToolDetail.cpp ${TOLVAN_FOLDER}/ToolDetail.h
    ${TOLVAN_FOLDER}/ToolRow.cpp ${TOLVAN_FOLDER}/ToolRow.h
    ${TOLVAN_FOLDER}/Working.cpp ${TOLVAN_FOLDER}/Working.h
    ${TOLVAN_FOLDER}/WriteApprovalSheet.cpp ${TOLVAN_FOLDER}/WriteApprovalSheet.h
)
target_include_directories(tolvan_chat PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tolvan_chat PUBLIC tolvan_theme tolvan_inspector tolvan_studio wexacore_providers Qt6::Widgets)
target_compile_definitions(tolvan_chat PUBLIC QT_NO_KEYWORDS)
