set(provider_test_server ${TOLVAN_FOLDER}/FakeProvider.cpp ${TOLVAN_FOLDER}/FakeProvider.h)
tolvan_test(tst_providerclient
    SOURCES ${TOLVAN_FOLDER}/tst_providerclient.cpp ${provider_test_server}
    LIBS wexacore_providers Qt6::Network)
