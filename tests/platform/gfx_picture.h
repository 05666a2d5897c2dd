// SPDX-License-Identifier: GPL-2.0-or-later
// Test helpers for exact-pixel checks: a screen region as rows of characters, and a clean graphics state.
#pragma once
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/surface.h"

namespace gfx_test {

// Rows of the region (x0, y0) w x h: '.' for pixel value 0, else the colour as a hex digit.
inline std::vector<std::string> picture(int x0, int y0, int w, int h,
                                        const platform::Surface& s = platform::surface()) {
  std::vector<std::string> rows;
  for (int y = y0; y < y0 + h; ++y) {
    std::string row;
    for (int x = x0; x < x0 + w; ++x) {
      const int c = s.at(x, y);
      row += c == 0 ? '.' : "0123456789ABCDEF"[c];
    }
    rows.push_back(row);
  }
  return rows;
}

// Counts the pixels of the whole screen that are not 0.
inline int ink_count(const platform::Surface& s = platform::surface()) {
  int n = 0;
  for (auto p : s.pixels) n += p != 0;
  return n;
}

// Graphics, console and keys as at start-up.
inline void reset_all() {
  platform::gfx::reset();
  platform::console_reset();
  platform::clear_keys();
}

}  // namespace gfx_test
