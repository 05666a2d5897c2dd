// SPDX-License-Identifier: GPL-2.0-or-later
// Printer codes to screen-font glyphs: JIS back to Shift-JIS, then through the font table by CP932 code.
#include "printer/glyphs.h"

#include <vector>

namespace printer {

namespace {

// Code point of each CP932 code (0 = none), from the font table's canonical entries.
const std::vector<char32_t>& code_points() {
  static const std::vector<char32_t> table = [] {
    std::vector<char32_t> t(65536, 0);
    for (const auto& e : platform::font::entries()) {
      if (e.canonical != 0) t[e.cp932] = e.cp;
    }
    return t;
  }();
  return table;
}

platform::font::Glyph glyph_of_code(std::uint16_t cp932) {
  const char32_t cp = code_points()[cp932];
  if (cp == 0) return {};
  return platform::font::glyph(cp);
}

}  // namespace

std::uint16_t sjis_of_jis(std::uint8_t j1, std::uint8_t j2) {
  if (j1 < 0x21 || j1 > 0x7E || j2 < 0x21 || j2 > 0x7E) return 0;
  const int lead = (j1 + 1) / 2 + (j1 <= 0x5E ? 0x70 : 0xB0);
  int trail;
  if ((j1 & 1) != 0) {
    trail = j2 + 0x1F + (j2 >= 0x60 ? 1 : 0);
  } else {
    trail = j2 + 0x7E;
  }
  return static_cast<std::uint16_t>(lead * 256 + trail);
}

platform::font::Glyph single_byte_glyph(std::uint8_t code) {
  if ((code >= 0x21 && code <= 0x7E) || (code >= 0xA1 && code <= 0xDF)) return glyph_of_code(code);
  return {};
}

platform::font::Glyph jis_glyph(std::uint8_t j1, std::uint8_t j2) {
  const std::uint16_t sjis = sjis_of_jis(j1, j2);
  if (sjis == 0) return {};
  return glyph_of_code(sjis);
}

}  // namespace printer
