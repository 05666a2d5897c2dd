// SPDX-License-Identifier: GPL-2.0-or-later
// Where the 640 x 480 picture goes in a window of any size, and how large the window opens.
#pragma once
#include <optional>
#include <string>

namespace platform::sdl {

// Where the picture goes in a w x h window: as large as fits with its aspect
// kept, centred, the rest black; never cut.
struct PictureRect {
  int x, y, w, h;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};
PictureRect picture_rect(int w, int h);

// How a picture of r's size is drawn sharp: 0 when r is a whole multiple of
// 640 x 480 (every pixel a square of whole pixels); else the whole factor the
// picture is first enlarged by, pixel for pixel, before it is filtered down
// (or, below 1, up) to r, so that only the edges of the pixels blend.
int sharp_factor(const PictureRect& r);

// How the picture was last shown: the window's size as SDL reports mouse
// positions in it, the renderer's output size in pixels (larger on a high-DPI
// screen) and the rectangle of that output the picture was drawn into.
struct ShownPicture {
  int window_w = 0, window_h = 0;
  int output_w = 0, output_h = 0;
  PictureRect rect{0, 0, 0, 0};
};

// The screen pixel (0-639, 0-479) under the window point (x, y); nothing when
// the point is on the black around the picture.
struct ScreenPixel {
  int x, y;
  friend bool operator==(const ScreenPixel&, const ScreenPixel&) = default;
};
std::optional<ScreenPixel> screen_point(int x, int y, const ShownPicture& shown);

inline constexpr int kDefaultScale = 2;
inline constexpr int kMaxScale = 8;

// The window scale asked for by LOAN_SCALE's value (null or empty: not set):
// a whole number 1-8; anything else gives the default and, in complaint, the
// line to show on standard error.
int asked_scale(const char* value, std::string& complaint);

// The largest whole scale up to asked whose window fits room_w x room_h
// (the desktop's usable area less the window's frame); at least 1.
int fitting_scale(int asked, int room_w, int room_h);

}  // namespace platform::sdl
