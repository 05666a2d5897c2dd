# bench_variable: 1,000 variable-rate plans repaid by the engine in one call (goal: far under 150 ms).
add_executable(bench_variable ${CMAKE_CURRENT_LIST_DIR}/variable_bench.cpp)
target_link_libraries(bench_variable PRIVATE engine benchmark::benchmark benchmark::benchmark_main)
