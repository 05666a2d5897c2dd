# Tests of the main loop and the rate table file.
list(APPEND SCREENS_TEST_SOURCES shell_main_loop_test.cpp shell_rate_table_test.cpp)
