# loan-schedule: the schedules of a plan file as CSV (logic in src/engine/schedule_csv.*).
add_executable(loan-schedule ${CMAKE_CURRENT_LIST_DIR}/loan_schedule.cpp)
target_link_libraries(loan-schedule PRIVATE engine loan_version)
