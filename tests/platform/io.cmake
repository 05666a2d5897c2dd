# tests: platform keyboard, clock, speaker, headless backend, shots, files, the loan executable's start; the SDL backend.
add_executable(io_tests io_script_test.cpp io_keyboard_test.cpp io_headless_test.cpp io_program_test.cpp io_files_test.cpp io_real_text_test.cpp)
target_link_libraries(io_tests PRIVATE test_support loan_version GTest::gtest_main)
gtest_discover_tests(io_tests PROPERTIES TIMEOUT 60)

# The one test executable that links SDL: the sdl backend on SDL's offscreen driver.
add_executable(io_sdl_tests io_sdl_test.cpp)
target_link_libraries(io_sdl_tests PRIVATE test_support platform_sdl GTest::gtest_main)
# The window icon is compared with the committed PNG it is compiled from.
target_compile_definitions(io_sdl_tests PRIVATE LOAN_ICON_PNG="${PROJECT_SOURCE_DIR}/data/icons/64x64/loan.png")
gtest_discover_tests(io_sdl_tests PROPERTIES TIMEOUT 60)

# The window on a real X server (Xvfb): its size, full screen without a window manager, a lost display.
add_test(NAME XServer.WindowSizeFullScreenAndALostDisplay
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/x_server_test.sh $<TARGET_FILE:loan>)
set_tests_properties(XServer.WindowSizeFullScreenAndALostDisplay PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
