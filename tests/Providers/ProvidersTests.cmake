tolvan_test_fixture(provider_test_server
    SOURCES ${TOLVAN_FOLDER}/FakeProvider.cpp ${TOLVAN_FOLDER}/FakeProvider.h LIBS Qt6::Network)
tolvan_test(tst_providertypes SOURCES ${TOLVAN_FOLDER}/tst_providertypes.cpp LIBS wexacore_providers)
tolvan_test(tst_wire SOURCES ${TOLVAN_FOLDER}/tst_wire.cpp LIBS wexacore_providers)
tolvan_test(tst_streamassembler SOURCES ${TOLVAN_FOLDER}/tst_streamassembler.cpp LIBS wexacore_providers)
tolvan_test(tst_keystore SOURCES ${TOLVAN_FOLDER}/tst_keystore.cpp LIBS wexacore_providers)
tolvan_test(tst_providerclient
    SOURCES ${TOLVAN_FOLDER}/tst_providerclient.cpp
    LIBS provider_test_server wexacore_providers Qt6::Network)
tolvan_test(tst_providersmodel
    SOURCES ${TOLVAN_FOLDER}/tst_providersmodel.cpp
    LIBS provider_test_server wexacore_providers Qt6::Network)
