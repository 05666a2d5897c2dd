# Field-editor tests of the ui layer.
list(APPEND UI_TEST_SOURCES ui_field_test.cpp)
