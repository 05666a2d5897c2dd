# The loan executable: the program, with the SDL backend installed.
add_executable(loan loan_main.cpp user_folder.cpp)
target_link_libraries(loan PRIVATE screens platform platform_sdl loan_version)
