# bench_display: a full screen of mixed half- and full-width text drawn with dsptext, and read back.
add_executable(bench_display ${CMAKE_CURRENT_LIST_DIR}/display_bench.cpp)
target_link_libraries(bench_display PRIVATE display benchmark::benchmark benchmark::benchmark_main)
