// SPDX-License-Identifier: GPL-2.0-or-later
// Glyphs of the program's own screen font, looked up by the codes a printer receives.
#pragma once
#include <cstdint>

#include "platform/font.h"

namespace printer {

// A single-byte code: ASCII 0x21-0x7E or half-width katakana 0xA1-0xDF.
// An empty glyph (bits == nullptr) when the font has none.
platform::font::Glyph single_byte_glyph(std::uint8_t code);
// A JIS X 0208 code pair as sent in kanji mode; empty for a code with no character.
platform::font::Glyph jis_glyph(std::uint8_t j1, std::uint8_t j2);

// The Shift-JIS code (lead * 256 + trail) of a JIS X 0208 code, or 0 when the
// pair is not a JIS code (each byte 0x21-0x7E).
std::uint16_t sjis_of_jis(std::uint8_t j1, std::uint8_t j2);

}  // namespace printer
