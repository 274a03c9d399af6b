# Typing into a long script in the script pane, with the longest stall of the main thread,
# opening a 2 MiB script in the text view, and on the whole window showing the pane with a very
# long line and typing inside it, each beside a bare plain-text editor.
add_executable(bench_editor ${TOLVAN_FOLDER}/EditorBench.cpp ${TOLVAN_FOLDER}/StallProbe.h
    ${TOLVAN_FOLDER}/LongLineRound.h ${TOLVAN_FOLDER}/WindowRound.h)
target_link_libraries(bench_editor PRIVATE tolvan_window)
