// SPDX-License-Identifier: GPL-2.0-or-later
// Build-time generator: the CP932 character set with its Unifont glyphs as a C++ table.
//
// Usage: loan_fontgen UNIFONT_JP.hex OUTPUT.cpp
//
// Enumerates every code CP932 can encode (ASCII 0x20-0x7E, half-width katakana
// 0xA1-0xDF, every valid double-byte code) with the C library's iconv, takes
// each character's glyph from the Unifont hex file, and writes one sorted table
// of {code point, CP932 code, glyph offset} plus the glyph bits. Single-column
// characters get 8x16 glyphs, double-column ones 16x16; a double-column
// character whose Unifont glyph is 8 wide is centred in its 16-pixel cell (box
// drawing and the horizontal bar also have their edge columns carried out to the
// cell edges, so that lines join). Characters that only map one way into CP932
// (U+2212 -> 0x817C, ...) are listed too, sharing the glyph of their CP932 code,
// when the code's byte count agrees with the character's column count. The
// user-defined area (0xF040-0xF9FC, private-use code points) has no glyphs and
// is left out.
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

bool single_column(char32_t c) { return c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F); }

bool is_private_use(char32_t c) { return c >= 0xE000 && c <= 0xF8FF; }

// Lines meant to join their neighbours: box drawing and the horizontal bar.
bool joins_neighbours(char32_t c) { return (c >= 0x2500 && c <= 0x257F) || c == 0x2015; }

struct HexGlyph {
  int width = 0;                   // 8 or 16
  std::vector<std::uint8_t> bits;  // 16 rows of width / 8 bytes, most significant bit leftmost
};

std::map<char32_t, HexGlyph> read_hex(const char* path) {
  std::map<char32_t, HexGlyph> glyphs;
  std::ifstream in(path);
  if (!in) {
    std::cerr << "loan_fontgen: cannot read " << path << "\n";
    std::exit(1);
  }
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const char32_t cp = static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    const std::string hex = line.substr(colon + 1);
    if (hex.size() != 32 && hex.size() != 64) continue;
    HexGlyph g;
    g.width = hex.size() == 32 ? 8 : 16;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      g.bits.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    glyphs[cp] = std::move(g);
  }
  return glyphs;
}

// Converts with an iconv descriptor; false when the input is refused.
bool convert(iconv_t cd, const std::string& in, std::string& out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::vector<char> src(in.begin(), in.end());
  char buf[32];
  char* inp = src.data();
  std::size_t inleft = src.size();
  char* outp = buf;
  std::size_t outleft = sizeof buf;
  if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<std::size_t>(-1) || inleft != 0) return false;
  if (iconv(cd, nullptr, nullptr, &outp, &outleft) == static_cast<std::size_t>(-1)) return false;
  out.assign(buf, static_cast<std::size_t>(outp - buf));
  return true;
}

std::string utf32le(char32_t c) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((c >> (8 * i)) & 0xFF);
  return s;
}

char32_t from_utf32le(const std::string& s) {
  char32_t c = 0;
  for (int i = 3; i >= 0; --i) c = (c << 8) | static_cast<unsigned char>(s[static_cast<std::size_t>(i)]);
  return c;
}

// The code of an encoded character: its bytes read as one big-endian number.
std::uint16_t code_of(const std::string& bytes) {
  std::uint16_t value = 0;
  for (const char b : bytes) value = static_cast<std::uint16_t>((value << 8) | static_cast<unsigned char>(b));
  return value;
}

// The glyph of a character in its cell: 16 bytes (8 wide) or 32 bytes (16 wide).
std::vector<std::uint8_t> cell_glyph(char32_t cp, const HexGlyph& g) {
  if (single_column(cp)) {
    if (g.width == 8) return g.bits;
    std::vector<std::uint8_t> out;  // a 16-wide glyph for a narrow cell: keep its left half
    for (int r = 0; r < 16; ++r) out.push_back(g.bits[static_cast<std::size_t>(2 * r)]);
    return out;
  }
  if (g.width == 16) return g.bits;
  std::vector<std::uint8_t> out;
  for (int r = 0; r < 16; ++r) {
    const unsigned row = g.bits[static_cast<std::size_t>(r)];
    unsigned wide = row << 4;  // centred: columns 4-11
    if (joins_neighbours(cp)) {
      if (row & 0x80) wide |= 0xF000;
      if (row & 0x01) wide |= 0x000F;
    }
    out.push_back(static_cast<std::uint8_t>(wide >> 8));
    out.push_back(static_cast<std::uint8_t>(wide & 0xFF));
  }
  return out;
}

struct Entry {
  char32_t cp;
  std::uint16_t code;
  bool canonical;  // CP932 decodes `code` to this character
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: loan_fontgen UNIFONT_JP.hex OUTPUT.cpp\n";
    return 2;
  }
  const auto hex = read_hex(argv[1]);
  iconv_t decode = iconv_open("UTF-32LE", "CP932");
  iconv_t encode = iconv_open("CP932", "UTF-32LE");
  if (decode == reinterpret_cast<iconv_t>(-1) || encode == reinterpret_cast<iconv_t>(-1)) {
    std::cerr << "loan_fontgen: iconv has no CP932\n";
    return 1;
  }

  // Every code CP932 can encode, decoded.
  std::vector<std::string> codes;
  for (int b = 0x20; b <= 0x7E; ++b) codes.push_back(std::string(1, static_cast<char>(b)));
  for (int b = 0xA1; b <= 0xDF; ++b) codes.push_back(std::string(1, static_cast<char>(b)));
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      codes.push_back(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  std::map<char32_t, Entry> entries;
  int missing = 0;
  for (const auto& code : codes) {
    std::string u;
    if (!convert(decode, code, u) || u.size() != 4) continue;
    const char32_t cp = from_utf32le(u);
    if (is_private_use(cp)) continue;
    if (!hex.count(cp)) {
      ++missing;
      continue;
    }
    // The canonical code of a character is the one CP932 encodes it to.
    std::string back;
    const std::string& bytes = convert(encode, utf32le(cp), back) ? back : code;
    entries.emplace(cp, Entry{cp, code_of(bytes), true});
  }
  // Characters CP932 accepts one way only, drawn with their code's glyph.
  std::map<std::uint16_t, char32_t> by_code;
  for (const auto& [cp, e] : entries) by_code.emplace(e.code, cp);
  int one_way = 0;
  for (char32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || is_private_use(cp) || entries.count(cp)) continue;
    std::string out;
    if (!convert(encode, utf32le(cp), out)) continue;
    if (out.size() != (single_column(cp) ? 1u : 2u)) continue;
    const std::uint16_t value = code_of(out);
    if (!by_code.count(value)) continue;
    entries.emplace(cp, Entry{cp, value, false});
    ++one_way;
  }

  // Glyph bits, one block per CP932 code.
  std::vector<std::uint8_t> bits;
  std::map<std::uint16_t, std::uint32_t> offset_of;
  for (const auto& [code, cp] : by_code) {
    offset_of[code] = static_cast<std::uint32_t>(bits.size());
    const auto g = cell_glyph(cp, hex.at(cp));
    bits.insert(bits.end(), g.begin(), g.end());
  }

  std::FILE* out = std::fopen(argv[2], "w");
  if (!out) {
    std::cerr << "loan_fontgen: cannot write " << argv[2] << "\n";
    return 1;
  }
  std::fprintf(out,
               "// The CP932 character set with its glyphs; generated by tools/fontgen.cpp from %s.\n"
               "#include \"platform/font_table.h\"\n\n"
               "namespace platform::font_table {\n\n",
               argv[1]);
  std::fprintf(out, "const std::uint8_t kGlyphBits[] = {\n");
  for (std::size_t i = 0; i < bits.size(); ++i)
    std::fprintf(out, "%s0x%02X,%s", i % 16 == 0 ? "  " : "", bits[i], i % 16 == 15 ? "\n" : "");
  std::fprintf(out, "};\nconst std::size_t kGlyphBitsSize = sizeof kGlyphBits;\n\n");
  std::fprintf(out, "const Entry kEntries[] = {\n");
  for (const auto& [cp, e] : entries)
    std::fprintf(out, "  {0x%04X, 0x%04X, %u, %uu},\n", static_cast<unsigned>(cp), e.code, e.canonical ? 1u : 0u,
                 offset_of.at(e.code));
  std::fprintf(out, "};\nconst std::size_t kEntryCount = sizeof kEntries / sizeof kEntries[0];\n\n");
  std::fprintf(out, "}  // namespace platform::font_table\n");
  std::fclose(out);
  std::cout << "loan_fontgen: " << by_code.size() << " characters, " << one_way << " one-way mappings, " << missing
            << " without a glyph, " << bits.size() << " bytes of glyphs\n";
  iconv_close(decode);
  iconv_close(encode);
  return 0;
}
