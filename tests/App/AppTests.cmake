# The application started as main() starts it, driven through its own menus, toolbar and dialogs.
tolvan_test(tst_appcommands GL TIMEOUT 900 SOURCES ${TOLVAN_FOLDER}/tst_appcommands.cpp
    ${TOLVAN_FOLDER}/AppSession.h ${PROJECT_SOURCE_DIR}/tests/WidgetTest.h LIBS tolvan_window)
tolvan_use_peer(lib3mf_check TEST tst_appcommands DEFINE TOLVAN_LIB3MF_CHECK)
