# Screen sources of ratetable/ (paths relative to src/).
list(APPEND SCREENS_SOURCES ratetable/editor.cpp)
