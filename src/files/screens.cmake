# Screen sources of files/ (paths relative to src/).
list(APPEND SCREENS_SOURCES files/plan_commands.cpp files/chooser.cpp files/plan_load.cpp)
list(APPEND SCREENS_LINK_LIBS planformat schedule)
