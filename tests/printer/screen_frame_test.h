// SPDX-License-Identifier: GPL-2.0-or-later
// A screen framed at its edges in colour 7, for hard copies whose ink spans the whole screen.
#pragma once

#include "platform/surface.h"

namespace printer_test {

inline void draw_frame() {
  platform::Surface& s = platform::surface();
  for (int x = 0; x < 640; ++x) {
    s.set(x, 0, 7);
    s.set(x, 479, 7);
  }
  for (int y = 0; y < 480; ++y) {
    s.set(0, y, 7);
    s.set(639, y, 7);
  }
}

}  // namespace printer_test
