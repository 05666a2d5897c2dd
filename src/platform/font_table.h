// SPDX-License-Identifier: GPL-2.0-or-later
// The generated font table: every CP932 character with its CP932 code and glyph (tools/fontgen.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform::font_table {

// One character. Sorted by cp. Single-column characters (ASCII, half-width
// katakana) have 8x16 glyphs of 16 bytes, the others 16x16 glyphs of 32 bytes,
// at kGlyphBits[offset]: rows top to bottom, 1 or 2 bytes per row, the most
// significant bit leftmost.
struct Entry {
  std::uint32_t cp;        // Unicode code point
  std::uint16_t cp932;     // CP932 code: one byte (<= 0xFF) or lead * 256 + trail
  std::uint8_t canonical;  // 1 when CP932 decodes cp932 to cp; 0 for a one-way mapping
  std::uint32_t offset;    // into kGlyphBits
};

extern const std::uint8_t kGlyphBits[];
extern const std::size_t kGlyphBitsSize;
extern const Entry kEntries[];
extern const std::size_t kEntryCount;

}  // namespace platform::font_table
