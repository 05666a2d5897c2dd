// The SDL backend: a window showing the screen, keys from SDL events, the beep through SDL audio.
#pragma once

namespace platform::sdl {

// Installs the SDL backend's factory, so that open_display() can open a
// window when LOAN_VIDEO does not ask for the headless backend.
void install();

}  // namespace platform::sdl
