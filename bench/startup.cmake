# Start-up to the main menu, as a whole process on the headless backend.
add_executable(bench_startup startup_bench.cpp)
target_link_libraries(bench_startup PRIVATE benchmark::benchmark)
target_compile_definitions(bench_startup PRIVATE LOAN_BINARY="$<TARGET_FILE:loan>")
add_dependencies(bench_startup loan)
