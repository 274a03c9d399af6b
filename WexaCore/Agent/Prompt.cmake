# What the agent is told besides the conversation: the system prompt, the brief on the open
# project, and the request that hands a failed build to the agent.
tolvan_core_library(wexacore_agentprompt
    SOURCES
        ${TOLVAN_FOLDER}/AgentPrompt.cpp ${TOLVAN_FOLDER}/AgentPrompt.h
        ${TOLVAN_FOLDER}/FixRequest.cpp ${TOLVAN_FOLDER}/FixRequest.h
        ${TOLVAN_FOLDER}/ProjectBrief.cpp ${TOLVAN_FOLDER}/ProjectBrief.h
    DEPENDS wexacore_support wexacore_scripts wexacore_scripttext wexacore_runs
        wexacore_library wexacore_agenttools
)
