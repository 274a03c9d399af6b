# The agent's conversation turn: the loop of model replies and tool calls, the texts that
# explain a failed turn, and the context budget that clips and folds a long chat.
tolvan_core_library(wexacore_agentloop
    SOURCES
        ${TOLVAN_FOLDER}/AgentContext.cpp ${TOLVAN_FOLDER}/AgentContext.h
        ${TOLVAN_FOLDER}/AgentFailure.cpp ${TOLVAN_FOLDER}/AgentFailure.h
        ${TOLVAN_FOLDER}/AgentLoop.cpp ${TOLVAN_FOLDER}/AgentLoop.h
        ${TOLVAN_FOLDER}/TextClip.cpp ${TOLVAN_FOLDER}/TextClip.h
    DEPENDS wexacore_support wexacore_providers wexacore_agentrecords wexacore_agenttools
        QCoro6::Core
)
