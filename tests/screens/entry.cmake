# Scenario tests of the lender table, the rate stages and the first-year payment menu.
list(APPEND SCREENS_TEST_SOURCES entry_lender_table_test.cpp entry_rate_stages_test.cpp entry_first_year_test.cpp)
