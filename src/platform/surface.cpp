// SPDX-License-Identifier: GPL-2.0-or-later
// The screen surface and the default palette.
#include "platform/surface.h"

namespace platform {

const std::array<Rgb, 16> kDefaultPalette = {{
    {0x00, 0x00, 0x00},  // 0: black
    {0x00, 0x00, 0xAA},  // 1: blue
    {0x00, 0xAA, 0x00},  // 2: green
    {0x00, 0xAA, 0xAA},  // 3: cyan
    {0xAA, 0x00, 0x00},  // 4: red
    {0xAA, 0x00, 0xAA},  // 5: magenta
    {0xAA, 0x55, 0x00},  // 6: brown
    {0xAA, 0xAA, 0xAA},  // 7: light grey
    {0x55, 0x55, 0x55},  // 8: dark grey
    {0x55, 0x55, 0xFF},  // 9: light blue
    {0x55, 0xFF, 0x55},  // 10: light green
    {0x55, 0xFF, 0xFF},  // 11: light cyan
    {0xFF, 0x55, 0x55},  // 12: light red
    {0xFF, 0x55, 0xFF},  // 13: light magenta
    {0xFF, 0xFF, 0x55},  // 14: yellow
    {0xFF, 0xFF, 0xFF},  // 15: white
}};

namespace {
Surface make_surface() {
  Surface s;
  for (std::uint8_t i = 0; i < 16; ++i) s.palette[i] = i;
  return s;
}
}  // namespace

Surface& surface() {
  static Surface s = make_surface();
  return s;
}

}  // namespace platform
