# Screen sources of listing/ (paths relative to src/): the listing screen and the printed listings.
list(APPEND SCREENS_SOURCES listing/screen.cpp listing/tables.cpp listing/print.cpp)
list(APPEND SCREENS_LINK_LIBS schedule printer)
