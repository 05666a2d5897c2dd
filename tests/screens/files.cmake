# Scenario tests of the plan files: the chooser, save, load, clear and delete.
list(APPEND SCREENS_TEST_SOURCES files_chooser_test.cpp files_commands_test.cpp)
