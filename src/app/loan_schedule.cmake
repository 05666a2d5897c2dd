# loan-schedule: the schedules of a plan file as CSV (the tool is src/cli).
add_executable(loan-schedule ${CMAKE_CURRENT_LIST_DIR}/loan_schedule.cpp)
target_link_libraries(loan-schedule PRIVATE cli loan_version)
