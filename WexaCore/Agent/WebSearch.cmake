# Web search for the agent: one query to DuckDuckGo's HTML result page, its hits read out of the
# page as untrusted text. The fetch is injectable, so tests serve saved pages over loopback.
tolvan_core_library(wexacore_websearch
    SOURCES
        ${TOLVAN_FOLDER}/SearchHit.cpp ${TOLVAN_FOLDER}/SearchHit.h
        ${TOLVAN_FOLDER}/WebSearch.cpp ${TOLVAN_FOLDER}/WebSearch.h
    DEPENDS wexacore_support wexacore_providers Qt6::Network QCoro6::Core QCoro6::Network
)
