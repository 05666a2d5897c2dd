// SPDX-License-Identifier: GPL-2.0-or-later
// Recognising the screen's text cells by matching their ink against every glyph of the default font.
#include "platform/screen_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/encoding.h"
#include "platform/font.h"

namespace platform {

namespace {

using NarrowBits = std::array<std::uint8_t, 16>;  // 16 rows of 8 pixels
using WideBits = std::array<std::uint8_t, 32>;    // 16 rows of 16 pixels, 2 bytes a row

template <std::size_t N>
struct BitsHash {
  std::size_t operator()(const std::array<std::uint8_t, N>& a) const {
    std::uint64_t h = 1469598103934665603ULL;
    for (std::uint8_t b : a) h = (h ^ b) * 1099511628211ULL;
    return static_cast<std::size_t>(h);
  }
};

struct Index {
  std::unordered_map<NarrowBits, char32_t, BitsHash<16>> narrow;
  std::unordered_map<WideBits, char32_t, BitsHash<32>> wide;
};

template <std::size_t N>
bool blank(const std::array<std::uint8_t, N>& a) {
  return std::all_of(a.begin(), a.end(), [](std::uint8_t b) { return b == 0; });
}

// Built once: canonical characters only, the first character of a shared
// glyph (in code point order) wins.
const Index& index() {
  static const Index idx = [] {
    Index ix;
    for (const auto& e : font::entries()) {
      if (!e.canonical) continue;
      const std::uint8_t* bits = font_table::kGlyphBits + e.offset;
      if (e.cp932 > 0xFF) {
        WideBits w;
        std::memcpy(w.data(), bits, w.size());
        if (!blank(w)) ix.wide.emplace(w, e.cp);
      } else {
        NarrowBits n;
        std::memcpy(n.data(), bits, n.size());
        if (!blank(n)) ix.narrow.emplace(n, e.cp);
      }
    }
    return ix;
  }();
  return idx;
}

NarrowBits cell_bits(const Surface& s, int col, int row) {
  NarrowBits b{};
  const int x0 = col * kCellWidth, y0 = row * kCellHeight;
  for (int y = 0; y < 16; ++y) {
    const std::uint8_t* p = &s.pixels[static_cast<std::size_t>((y0 + y) * kScreenWidth + x0)];
    std::uint8_t v = 0;
    for (int x = 0; x < 8; ++x) v = static_cast<std::uint8_t>((v << 1) | (p[x] != 0));
    b[static_cast<std::size_t>(y)] = v;
  }
  return b;
}

// One row decoded: each cell's text, "" for the right half of a double-column character.
std::vector<std::string> decode_row(const Surface& s, int row) {
  const Index& ix = index();
  std::array<NarrowBits, kTextColumns> cells;
  for (int c = 0; c < kTextColumns; ++c) cells[static_cast<std::size_t>(c)] = cell_bits(s, c, row);
  const auto narrow_reading = [&](int c, char32_t& out) {
    const NarrowBits& b = cells[static_cast<std::size_t>(c)];
    if (blank(b)) {
      out = U' ';
      return true;
    }
    const auto it = ix.narrow.find(b);
    if (it == ix.narrow.end()) return false;
    out = it->second;
    return true;
  };
  std::vector<std::string> text(kTextColumns);
  for (int c = 0; c < kTextColumns;) {
    char32_t left = 0, right = 0;
    const bool left_ok = narrow_reading(c, left);
    if (c + 1 < kTextColumns) {
      const bool right_ok = narrow_reading(c + 1, right);
      if (!(left_ok && right_ok)) {
        WideBits w;
        for (std::size_t y = 0; y < 16; ++y) {
          w[2 * y] = cells[static_cast<std::size_t>(c)][y];
          w[2 * y + 1] = cells[static_cast<std::size_t>(c + 1)][y];
        }
        const auto it = ix.wide.find(w);
        if (it != ix.wide.end()) {
          text[static_cast<std::size_t>(c)] = to_utf8(it->second);
          c += 2;
          continue;
        }
      }
    }
    text[static_cast<std::size_t>(c)] = left_ok ? to_utf8(left) : "?";
    ++c;
  }
  return text;
}

}  // namespace

std::string screen_row(int row, const Surface& s) {
  std::string out;
  for (const auto& t : decode_row(s, row)) out += t;
  return out;
}

std::string screen_text(const Surface& s) {
  std::string out;
  for (int r = 0; r < kTextRows; ++r) {
    if (r) out += '\n';
    out += screen_row(r, s);
  }
  return out;
}

std::string screen_cells(int col, int row, int cols, int rows, const Surface& s) {
  const int c0 = std::clamp(col, 0, kTextColumns), c1 = std::clamp(col + cols, 0, kTextColumns);
  const int r0 = std::clamp(row, 0, kTextRows), r1 = std::clamp(row + rows, 0, kTextRows);
  std::string out;
  for (int r = r0; r < r1; ++r) {
    if (r > r0) out += '\n';
    const auto cells = decode_row(s, r);
    for (int c = c0; c < c1; ++c) {
      const std::string& t = cells[static_cast<std::size_t>(c)];
      if (t.empty())
        out += c == c0 ? "?" : "";  // right half of a character that starts left of the rectangle
      else if (c == c1 - 1 && char_columns(decode_utf8(t, 0).cp) == 2 && c + 1 < kTextColumns &&
               cells[static_cast<std::size_t>(c + 1)].empty())
        out += "?";  // left half of a character that goes on past the rectangle
      else
        out += t;
    }
  }
  return out;
}

int cell_color(int col, int row, const Surface& s) {
  std::array<int, 16> count{};
  const int x0 = col * kCellWidth, y0 = row * kCellHeight;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) ++count[s.at(x0 + x, y0 + y) & 15];
  int best = 0, best_count = 0;
  for (int c = 1; c < 16; ++c)
    if (count[static_cast<std::size_t>(c)] > best_count) {
      best = c;
      best_count = count[static_cast<std::size_t>(c)];
    }
  return best;
}

}  // namespace platform
