tolvan_test(tst_shellcommand SOURCES ${TOLVAN_FOLDER}/tst_shellcommand.cpp LIBS wexacore_shell)

# The command in a process of its own, for the test that kills that process with SIGKILL.
add_executable(shell_holder ${TOLVAN_FOLDER}/shell_holder.cpp)
target_link_libraries(shell_holder PRIVATE wexacore_shell)
tolvan_use_peer(shell_holder TEST tst_shellcommand DEFINE TOLVAN_SHELL_HOLDER)
