tolvan_test(tst_websearch
    SOURCES ${TOLVAN_FOLDER}/tst_websearch.cpp
    LIBS provider_test_server wexacore_websearch Qt6::Network)
