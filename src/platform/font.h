// SPDX-License-Identifier: GPL-2.0-or-later
// Fonts: the default font (Unifont glyphs of every CP932 character) and the small font of the graph axes.
#pragma once
#include <cstdint>
#include <span>

#include "platform/font_table.h"

namespace platform::font {

inline constexpr int kGlyphHeight = 16;  // default font: every glyph is 16 rows high
inline constexpr int kNarrowWidth = 8;   // single-column glyph
inline constexpr int kWideWidth = 16;    // double-column glyph

// A glyph of the default font: kGlyphHeight rows of width / 8 bytes, most
// significant bit leftmost. bits == nullptr when the font has no such character.
struct Glyph {
  const std::uint8_t* bits = nullptr;
  int width = 0;

  bool ink(int x, int y) const {
    const int stride = width / 8;
    return (bits[y * stride + x / 8] >> (7 - x % 8)) & 1;
  }
};

// The glyph of a character, or an empty Glyph when CP932 has no such character.
Glyph glyph(char32_t cp);

// The CP932 code of a character (one byte, or lead * 256 + trail), or -1.
int cp932_code(char32_t cp);

// Every character of the table, sorted by code point.
std::span<const font_table::Entry> entries();

// The small font (font 2): our own 5 x 7 bitmap glyphs for digits, signs and
// capital letters, drawn in a cell kSmallAdvance wide and kSmallHeight high
// (one blank column to the right of the ink) at scale 1.
inline constexpr int kSmallWidth = 5;
inline constexpr int kSmallHeight = 7;
inline constexpr int kSmallAdvance = 6;

// The rows of a small-font glyph (bit 4 = leftmost column), or nullptr when
// the small font has no such character (it is then drawn as blank).
const std::uint8_t* small_glyph(char32_t cp);

}  // namespace platform::font
