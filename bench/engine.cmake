# bench_calc: recomputing a five-loan plan against the floor of its bare period steps.
add_executable(bench_calc ${CMAKE_CURRENT_LIST_DIR}/calc_bench.cpp)
target_link_libraries(bench_calc PRIVATE engine benchmark::benchmark benchmark::benchmark_main)
