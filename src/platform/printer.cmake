# The printer port: device, pipe, file, PDF document and memory sinks.
list(APPEND PLATFORM_IO_SOURCES printer_port.cpp)
