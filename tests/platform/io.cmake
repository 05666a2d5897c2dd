# tests: platform keyboard, clock, speaker, headless backend, shots, files, the loan executable's start; the SDL backend.
add_executable(io_tests io_script_test.cpp io_keyboard_test.cpp io_headless_test.cpp io_program_test.cpp io_files_test.cpp)
target_link_libraries(io_tests PRIVATE test_support loan_version GTest::gtest_main)
gtest_discover_tests(io_tests PROPERTIES TIMEOUT 60)

# The one test executable that links SDL: the sdl backend on SDL's offscreen driver.
add_executable(io_sdl_tests io_sdl_test.cpp)
target_link_libraries(io_sdl_tests PRIVATE test_support platform_sdl GTest::gtest_main)
gtest_discover_tests(io_sdl_tests PROPERTIES TIMEOUT 60)
