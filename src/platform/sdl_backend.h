// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL backend: a window showing the screen, keys from SDL events, the beep through SDL audio.
#pragma once

struct SDL_Window;

namespace platform::sdl {

// Installs the SDL backend's factory, so that open_display() can open a
// window when LOAN_VIDEO does not ask for the headless backend.
void install();

// The window of the SDL backend while it is open, else null (for tests that
// read back what the window shows).
SDL_Window* open_window();

}  // namespace platform::sdl
