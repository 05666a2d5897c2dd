// SPDX-License-Identifier: GPL-2.0-or-later
// The window's icon: the program's own, compiled in, so that a window shows it however it was started.
#pragma once
#include <vector>

struct SDL_Window;

namespace platform::sdl {

// The compiled-in icon as RGBA rows (64 x 64); empty when it cannot be decoded.
struct IconPicture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};
IconPicture window_icon();

// Gives window the program's icon; a picture that cannot be decoded leaves SDL's default.
void set_window_icon(SDL_Window* window);

}  // namespace platform::sdl
