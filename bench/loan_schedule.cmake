# loan-schedule on 1,000 plan files in one call, as a whole process (goal: under 100 ms; variable rates 150 ms).
add_executable(bench_loan_schedule ${CMAKE_CURRENT_LIST_DIR}/loan_schedule_bench.cpp)
target_link_libraries(bench_loan_schedule PRIVATE benchmark::benchmark)
target_compile_definitions(bench_loan_schedule PRIVATE LOAN_SCHEDULE_BINARY="$<TARGET_FILE:loan-schedule>")
add_dependencies(bench_loan_schedule loan-schedule)
