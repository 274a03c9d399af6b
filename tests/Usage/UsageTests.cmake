# After ProvidersTests.cmake, whose loopback server stands in for the usage endpoint.
tolvan_test(tst_telemetry SOURCES ${TOLVAN_FOLDER}/tst_telemetry.cpp
    LIBS provider_test_server wexacore_usage Qt6::Network)
tolvan_test(tst_installid SOURCES ${TOLVAN_FOLDER}/tst_installid.cpp LIBS wexacore_usage)
