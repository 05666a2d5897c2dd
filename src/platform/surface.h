// SPDX-License-Identifier: GPL-2.0-or-later
// The 640 x 480 screen: one byte per pixel holding a palette index 0-15.
#pragma once
#include <array>
#include <cstdint>

namespace platform {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

struct Rgb {
  std::uint8_t r, g, b;
};

// The default 16-colour palette, standard EGA/VGA order.
extern const std::array<Rgb, 16> kDefaultPalette;

struct Surface {
  std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels{};
  std::array<std::uint8_t, 16> palette{};  // index -> entry of kDefaultPalette (setpalette)
  std::uint64_t generation = 0;            // bumped by every drawing call; backends present on change

  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * kScreenWidth + x)]; }
  void set(int x, int y, std::uint8_t c) { pixels[static_cast<std::size_t>(y * kScreenWidth + x)] = c; }
  // The colour a palette index shows (setpalette applied).
  Rgb colour(int index) const { return kDefaultPalette[palette[static_cast<std::size_t>(index & 15)] & 15]; }
  Rgb rgb(int x, int y) const { return colour(at(x, y)); }
};

// The one screen of the program.
Surface& surface();

}  // namespace platform
