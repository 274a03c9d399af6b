# The records of an agent chat: messages, tool calls with their answers and labels, attachment
# records, tool results and the loop's progress steps. Plain values, safe on any thread.
tolvan_core_library(wexacore_agentrecords
    SOURCES
        ${TOLVAN_FOLDER}/AgentAttachment.cpp ${TOLVAN_FOLDER}/AgentAttachment.h
        ${TOLVAN_FOLDER}/AgentMessage.cpp ${TOLVAN_FOLDER}/AgentMessage.h
        ${TOLVAN_FOLDER}/AgentToolCall.cpp ${TOLVAN_FOLDER}/AgentToolCall.h
        ${TOLVAN_FOLDER}/AgentUpdate.cpp ${TOLVAN_FOLDER}/AgentUpdate.h
        ${TOLVAN_FOLDER}/ToolResult.h
    DEPENDS wexacore_support wexacore_toolimage wexacore_providers
)

# The chat's files in a project: the session file of each script and the copies of attached
# files under docs/agent/uploads, with the picture turns made from them. Synchronous file work.
tolvan_core_library(wexacore_agentfiles
    SOURCES
        ${TOLVAN_FOLDER}/AgentSession.cpp ${TOLVAN_FOLDER}/AgentSession.h
        ${TOLVAN_FOLDER}/AttachmentStore.cpp ${TOLVAN_FOLDER}/AttachmentStore.h
    DEPENDS wexacore_agentrecords wexacore_support wexacore_library wexacore_pictures
)
