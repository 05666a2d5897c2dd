# Drawing a yearly listing page and a one-loan graph of a 35-year loan.
add_executable(bench_listing listing_bench.cpp)
target_link_libraries(bench_listing PRIVATE screens benchmark::benchmark)
