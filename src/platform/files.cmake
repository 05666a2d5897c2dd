# Host files and directories; decimal text of doubles.
list(APPEND PLATFORM_IO_SOURCES files.cpp dir.cpp real_text.cpp)
