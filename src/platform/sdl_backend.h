// The SDL backend: a window showing the screen, keys from SDL events, the beep through SDL audio.
#pragma once

namespace platform::sdl {

// Installs the SDL backend's factory, so that open_display() can open a
// window when LOAN_VIDEO does not ask for the headless backend.
void install();

// Where the 640 x 480 picture goes in a w x h window: the largest whole
// multiple of it that fits or, in a window smaller than the picture, the
// largest size of its aspect that fits; centred, the rest black.
struct PictureRect {
  int x, y, w, h;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};
PictureRect picture_rect(int w, int h);

}  // namespace platform::sdl
