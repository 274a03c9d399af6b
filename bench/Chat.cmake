# Streaming an agent's answer of 10 KB and of 1 MB from the fake provider over loopback, through
# the client, the agent loop and a chat thread that appends each piece, beside the raw HTTP read
# of the same stream.
add_executable(bench_chatstream ${TOLVAN_FOLDER}/ChatStreamBench.cpp ${TOLVAN_FOLDER}/BenchTiming.h
    ${PROJECT_SOURCE_DIR}/tests/Providers/FakeProvider.cpp
    ${PROJECT_SOURCE_DIR}/tests/Providers/FakeProvider.h)
target_include_directories(bench_chatstream PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(bench_chatstream PRIVATE wexacore_agentloop Qt6::Network Qt6::Test)
