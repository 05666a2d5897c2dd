# tests: the rasteriser, text drawing, fonts and encoding, the screen text reader and the console.
add_executable(gfx_tests
  gfx_raster_test.cpp
  gfx_text_test.cpp
  gfx_encoding_test.cpp
  gfx_screen_text_test.cpp
  gfx_console_test.cpp)
target_include_directories(gfx_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(gfx_tests PRIVATE platform GTest::gtest_main)
gtest_discover_tests(gfx_tests PROPERTIES TIMEOUT 120)
