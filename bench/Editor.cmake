# Typing into a long script in the script pane, with the longest stall of the main thread, and
# opening a 2 MiB script in the text view beside a bare plain-text editor.
add_executable(bench_editor ${TOLVAN_FOLDER}/EditorBench.cpp ${TOLVAN_FOLDER}/StallProbe.h)
target_link_libraries(bench_editor PRIVATE tolvan_window)
