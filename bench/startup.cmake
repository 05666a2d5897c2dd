# Start-up as whole processes on the headless backend: to "E" (status 0), and a run ending in a shot.
add_executable(bench_startup startup_bench.cpp)
target_link_libraries(bench_startup PRIVATE benchmark::benchmark)
target_compile_definitions(bench_startup PRIVATE LOAN_BINARY="$<TARGET_FILE:loan>")
add_dependencies(bench_startup loan)
