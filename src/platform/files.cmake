# Host files and directories.
list(APPEND PLATFORM_IO_SOURCES files.cpp dir.cpp)
