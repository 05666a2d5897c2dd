# window_picture: reads what an X window shows, for bench/window_measure (which make bench runs).
pkg_check_modules(X11 IMPORTED_TARGET x11)
if(X11_FOUND)
  add_executable(window_picture ${CMAKE_CURRENT_LIST_DIR}/window_picture.cpp)
  target_link_libraries(window_picture PRIVATE platform_sdl PkgConfig::X11 PNG::PNG)
endif()
