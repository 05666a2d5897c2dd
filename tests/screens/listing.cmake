# Scenario tests of the listing screen and the printed listings.
list(APPEND SCREENS_TEST_SOURCES listing_screen_test.cpp listing_print_test.cpp)
