tolvan_test(tst_toolcatalogue
    SOURCES ${TOLVAN_FOLDER}/tst_toolcatalogue.cpp
    LIBS wexacore_agenttools wexacore_shell)
tolvan_test_fixture(agent_fake_host SOURCES ${TOLVAN_FOLDER}/AgentFixture.h ${TOLVAN_FOLDER}/BasicHost.cpp
    ${TOLVAN_FOLDER}/BasicHost.h ${TOLVAN_FOLDER}/FakeHost.cpp ${TOLVAN_FOLDER}/FakeHost.h
    LIBS wexacore_agenttools Qt6::Gui)
tolvan_test(tst_librarytools
    SOURCES ${TOLVAN_FOLDER}/tst_librarytools.cpp
    LIBS agent_fake_host wexacore_agenttools Qt6::Gui)
tolvan_test(tst_buildtools
    SOURCES ${TOLVAN_FOLDER}/tst_buildtools.cpp
    LIBS agent_fake_host wexacore_agenttools Qt6::Gui)
tolvan_test(tst_painttools
    SOURCES ${TOLVAN_FOLDER}/tst_painttools.cpp
    LIBS agent_fake_host wexacore_agenttools Qt6::Gui)
tolvan_test(tst_filetools
    SOURCES ${TOLVAN_FOLDER}/tst_filetools.cpp
    LIBS agent_fake_host wexacore_agenttools Qt6::Gui)
tolvan_test(tst_handofftools
    SOURCES ${TOLVAN_FOLDER}/tst_handofftools.cpp
    LIBS provider_test_server agent_fake_host wexacore_agenttools Qt6::Gui Qt6::Network)
tolvan_test(tst_picturetools
    SOURCES ${TOLVAN_FOLDER}/tst_picturetools.cpp
    LIBS agent_fake_host wexacore_agenttools Qt6::Gui)
tolvan_test(tst_tooldispatch
    SOURCES ${TOLVAN_FOLDER}/tst_tooldispatch.cpp
    LIBS agent_fake_host wexacore_agenttools Qt6::Gui)
tolvan_test(tst_modelservice SOURCES ${TOLVAN_FOLDER}/tst_modelservice.cpp LIBS wexacore_agenttools)
