# Screen sources of entry/ (paths relative to src/): the lender table, rate stages, first-year menu.
list(APPEND SCREENS_SOURCES entry/lender_table.cpp entry/rate_stages.cpp entry/first_year_menu.cpp)
list(APPEND SCREENS_LINK_LIBS schedule amount)
if(TARGET calc)
  list(APPEND SCREENS_LINK_LIBS calc)
endif()
