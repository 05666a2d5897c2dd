# loan-print as a whole process on long streams: time and peak memory.
add_executable(bench_loan_print ${CMAKE_CURRENT_LIST_DIR}/loan_print_bench.cpp)
target_link_libraries(bench_loan_print PRIVATE benchmark::benchmark)
target_compile_definitions(bench_loan_print PRIVATE LOAN_PRINT_BINARY="$<TARGET_FILE:loan-print>")
add_dependencies(bench_loan_print loan-print)
