// SPDX-License-Identifier: GPL-2.0-or-later
// Where the 640 x 480 picture goes in a window of any size, and how large the window opens.
#include "platform/sdl_picture.h"

#include <algorithm>

#include "platform/surface.h"

namespace platform::sdl {

PictureRect picture_rect(int w, int h) {
  if (w <= 0 || h <= 0) return PictureRect{0, 0, 0, 0};
  int pw = 0;
  int ph = 0;
  // Mended: the picture fills the window or screen (fractional scales too),
  // not just the largest whole multiple, which left 61 % of 1024 x 768 black.
  if (static_cast<long>(w) * kScreenHeight <= static_cast<long>(h) * kScreenWidth) {
    pw = w;
    ph = std::max(1, static_cast<int>(static_cast<long>(w) * kScreenHeight / kScreenWidth));
  } else {
    ph = h;
    pw = std::max(1, static_cast<int>(static_cast<long>(h) * kScreenWidth / kScreenHeight));
  }
  return PictureRect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

int sharp_factor(const PictureRect& r) {
  if (r.w <= 0 || r.h <= 0) return 0;
  if (r.w % kScreenWidth == 0 && r.h % kScreenHeight == 0 && r.w / kScreenWidth == r.h / kScreenHeight) return 0;
  const int across = (r.w + kScreenWidth - 1) / kScreenWidth;
  const int down = (r.h + kScreenHeight - 1) / kScreenHeight;
  return std::max(across, down);
}

std::optional<ScreenPixel> screen_point(int x, int y, const ShownPicture& shown) {
  const PictureRect& r = shown.rect;
  if (r.w <= 0 || r.h <= 0 || shown.window_w <= 0 || shown.window_h <= 0) return std::nullopt;
  // Window points to output pixels, then into the picture's own 640 x 480.
  const long ox = static_cast<long>(x) * shown.output_w / shown.window_w - r.x;
  const long oy = static_cast<long>(y) * shown.output_h / shown.window_h - r.y;
  if (ox < 0 || oy < 0 || ox >= r.w || oy >= r.h) return std::nullopt;
  return ScreenPixel{static_cast<int>(ox * kScreenWidth / r.w), static_cast<int>(oy * kScreenHeight / r.h)};
}

int asked_scale(const char* value, std::string& complaint) {
  complaint.clear();
  if (value == nullptr || *value == '\0') return kDefaultScale;
  const std::string text(value);
  // Mended: a value that is not a scale says so instead of passing unseen.
  if (text.size() <= 2 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const int n = std::stoi(text);
    if (n >= 1 && n <= kMaxScale) return n;
  }
  std::string shown;  // control characters of the value are not sent to the terminal
  for (const char c : text) shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
  complaint = "WARNING : LOAN_SCALE=" + shown + " is not a window scale (a whole number from 1 to " +
              std::to_string(kMaxScale) + "); the default scale is used";
  return kDefaultScale;
}

int fitting_scale(int asked, int room_w, int room_h) {
  const int fits = std::min(room_w / kScreenWidth, room_h / kScreenHeight);
  return std::max(1, std::min(asked, fits));
}

}  // namespace platform::sdl
