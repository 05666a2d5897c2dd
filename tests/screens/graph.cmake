# Scenario tests of the graph screen.
list(APPEND SCREENS_TEST_SOURCES graph_screen_test.cpp)
