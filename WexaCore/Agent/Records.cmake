# The records of an agent chat: messages, tool calls with their answers and labels, attachment
# records, tool results and the loop's progress steps. Plain values, safe on any thread.
tolvan_core_library(wexacore_agentrecords
    SOURCES
        ${TOLVAN_FOLDER}/AgentAttachment.cpp ${TOLVAN_FOLDER}/AgentAttachment.h
        ${TOLVAN_FOLDER}/AgentMessage.cpp ${TOLVAN_FOLDER}/AgentMessage.h
        ${TOLVAN_FOLDER}/AgentToolCall.cpp ${TOLVAN_FOLDER}/AgentToolCall.h
        ${TOLVAN_FOLDER}/AgentToolCallSummary.cpp
        ${TOLVAN_FOLDER}/AgentUpdate.cpp ${TOLVAN_FOLDER}/AgentUpdate.h
        ${TOLVAN_FOLDER}/ToolResult.h
    DEPENDS wexacore_support wexacore_toolimage wexacore_providers
)
