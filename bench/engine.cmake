# bench_engine: recomputing a five-loan plan against the floor of its bare period steps.
add_executable(bench_engine ${CMAKE_CURRENT_LIST_DIR}/engine_bench.cpp)
target_link_libraries(bench_engine PRIVATE engine benchmark::benchmark benchmark::benchmark_main)
