tolvan_test(tst_websearch
    SOURCES ${TOLVAN_FOLDER}/tst_websearch.cpp
        ${PROJECT_SOURCE_DIR}/tests/Providers/FakeProvider.cpp
        ${PROJECT_SOURCE_DIR}/tests/Providers/FakeProvider.h
    LIBS wexacore_websearch Qt6::Network)
