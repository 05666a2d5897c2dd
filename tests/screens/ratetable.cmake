# Scenario tests of the rate table screen and its editor.
list(APPEND SCREENS_TEST_SOURCES ratetable_editor_test.cpp)
