# The printer: the hard copy stream of a full screen, and printer streams rendered to PDF.
add_executable(bench_printer ${CMAKE_CURRENT_LIST_DIR}/printer_bench.cpp)
target_link_libraries(bench_printer PRIVATE printer screens_hardcopy platform benchmark::benchmark)
