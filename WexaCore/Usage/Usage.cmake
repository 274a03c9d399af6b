# Anonymous usage counts: the events, their queue file, the install identifier, the recorder that
# sends them in batches and the constants of this build, which ship without an endpoint.
tolvan_core_library(wexacore_usage
    SOURCES
        ${TOLVAN_FOLDER}/Analytics.cpp ${TOLVAN_FOLDER}/Analytics.h
        ${TOLVAN_FOLDER}/InstallID.cpp ${TOLVAN_FOLDER}/InstallID.h
        ${TOLVAN_FOLDER}/Telemetry.cpp ${TOLVAN_FOLDER}/Telemetry.h
        ${TOLVAN_FOLDER}/TelemetryEvent.cpp ${TOLVAN_FOLDER}/TelemetryEvent.h
        ${TOLVAN_FOLDER}/TelemetryQueue.cpp ${TOLVAN_FOLDER}/TelemetryQueue.h
    DEPENDS wexacore_support wexacore_tasks wexacore_providers Qt6::Network QCoro6::Core
        QCoro6::Network Qt6::Concurrent
)
