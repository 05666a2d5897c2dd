# Keyboard, clock, speaker, backend registry, headless backend and shots; the SDL backend target.
list(APPEND PLATFORM_IO_SOURCES
  keyboard.cpp
  clock.cpp
  speaker.cpp
  backend.cpp
  display_open.cpp
  headless_script.cpp
  headless_backend.cpp
  shot.cpp)
list(APPEND PLATFORM_LINK_LIBS PNG::PNG)

# The SDL backend is linked only by executables that want a window (loan);
# they call platform::sdl::install() before platform::open_display().
# The window icon is the committed 64 x 64 PNG, compiled in (sdl_icon.cpp).
macro(platform_after_library)
  add_library(platform_sdl STATIC sdl_backend.cpp sdl_picture.cpp sdl_keys.cpp sdl_audio.cpp sdl_quiet.cpp sdl_x11.cpp
              sdl_icon.cpp)
  target_link_libraries(platform_sdl PUBLIC platform PkgConfig::SDL2 ${CMAKE_DL_LIBS})
  include(${PROJECT_SOURCE_DIR}/cmake/embed_bytes.cmake)
  embed_bytes(${PROJECT_SOURCE_DIR}/data/icons/64x64/loan.png ${CMAKE_CURRENT_BINARY_DIR}/generated/sdl_icon_png.h kIconPng)
  target_include_directories(platform_sdl PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
endmacro()
