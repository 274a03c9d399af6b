# Local checks, syntax spans, fold regions and the formatter on a small and a large script, to
# show that their cost per byte does not grow with the script's size.
add_executable(bench_scripttext ${TOLVAN_FOLDER}/ScriptTextBench.cpp)
target_link_libraries(bench_scripttext PRIVATE wexacore_scripttext)
