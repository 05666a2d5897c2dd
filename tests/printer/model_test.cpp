// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the printer models: the 24-pin head's feeds and bit images, 4:3 hard copies, the 9-pin pages kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "printer/render.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using printer::kDotsPerInch;
using printer::Model;
using printer::Page;
using printer::RenderOptions;

constexpr std::uint8_t ESC = 0x1B;
constexpr int kMargin = kDotsPerInch / 2;

// What a page shows: where its ink is, how much, and a digest of every dot.
struct PageSummary {
  int left = 0, top = 0, right = 0, bottom = 0;  // the ink box, right and bottom exclusive
  long dots = 0;
  std::uint64_t digest = 0;
};

// FNV-1a over the rows of the page (a blank page digests no bytes).
PageSummary summarise(const Page& page) {
  PageSummary s;
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (std::uint8_t b : page.bits()) h = (h ^ b) * 0x100000001b3ULL;
  s.digest = h;
  s.left = printer::kPageWidthDots;
  s.top = printer::kPageHeightDots;
  if (page.blank()) return {0, 0, 0, 0, 0, h};
  for (int y = 0; y < printer::kPageHeightDots; ++y) {
    for (int x = 0; x < printer::kPageWidthDots; ++x) {
      if (x % 8 == 0 && page.bits()[static_cast<std::size_t>(y) * Page::stride() + x / 8] == 0) {
        x += 7;  // eight blank dots
        continue;
      }
      if (!page.dot(x, y)) continue;
      ++s.dots;
      s.left = std::min(s.left, x);
      s.right = std::max(s.right, x + 1);
      s.top = std::min(s.top, y);
      s.bottom = std::max(s.bottom, y + 1);
    }
  }
  return s;
}

class StreamBuilder {
 public:
  StreamBuilder& bytes(std::initializer_list<std::uint8_t> b) {
    s_.insert(s_.end(), b);
    return *this;
  }
  StreamBuilder& text(std::string_view t) {
    s_.insert(s_.end(), t.begin(), t.end());
    return *this;
  }
  StreamBuilder& image(const Bytes& columns) {
    bytes({ESC, '*', 1, static_cast<std::uint8_t>(columns.size() % 256),
           static_cast<std::uint8_t>(columns.size() / 256)});
    s_.insert(s_.end(), columns.begin(), columns.end());
    return *this;
  }
  const Bytes& stream() const { return s_; }

 private:
  Bytes s_;
};

// A fixed stream touching every command whose geometry is the head's: text
// at the default spacing, line spacings and feeds of many sizes (odd ones
// too, which fall between 360-dpi dot rows on a 9-pin printer), bit images,
// a whole-screen hard copy in the program's two-pass bands, and a listing
// after it that inherits the copy's line spacing and runs onto further sheets.
Bytes model_stream() {
  StreamBuilder b;
  b.text("LOAN 1,066,180 \xb6\xc5\xbc\xde").bytes({ESC, 'K', 0x47, 0x2F, 0x34, 0x56, ESC, 'H'}).text("\r\n");
  for (int n : {1, 2, 3, 5, 7, 12, 18, 30, 36, 60, 72, 100, 255}) {
    b.bytes({ESC, '3', static_cast<std::uint8_t>(n)}).text("spacing " + std::to_string(n) + "\r\n");
  }
  b.bytes({ESC, '3', 36});
  for (int n : {0, 1, 2, 3, 7, 13, 24, 180, 216}) {
    b.bytes({ESC, 'J', static_cast<std::uint8_t>(n)}).text("feed " + std::to_string(n) + "\r");
  }
  for (int i = 0; i < 50; ++i) b.bytes({ESC, 'J', 1}).text("|\r");
  b.bytes({ESC, '$', 30, 0}).image(Bytes(40, 0xFF)).image({0x80, 0x40, 0x20, 0x10, 8, 4, 2, 1, 0x81, 0xAA, 0x55});
  b.bytes({ESC, '*', 0x21, 2, 0, 1, 2, 3, 4, 5, 6}).text("\r\n\x0c");

  // The hard copy: sixty bands of 640 columns, each band's rows in two
  // passes on the bottom four pins.
  std::mt19937 rng(18);
  b.bytes({ESC, '3', 12});
  for (int band = 0; band < 60; ++band) {
    Bytes first(640), second(640);
    for (int x = 0; x < 640; ++x) {
      const bool frame = band == 0 || band == 59 || x == 0 || x == 639;
      first[x] = frame ? 0x0F : static_cast<std::uint8_t>(rng() & (band % 7 == 3 ? 0x0F : 0x05));
      second[x] = frame ? 0x0F : static_cast<std::uint8_t>(rng() & (x % 5 == 0 ? 0x0F : 0x0A));
    }
    b.bytes({ESC, '3', 12, ESC, '$', 30, 0}).image(first).bytes({0x0D, ESC, 'J', 0, ESC, '$', 30, 0}).image(second);
    b.bytes({0x0D, 0x0D, 0x0A});
  }
  b.text("\x0c");
  for (int line = 0; line < 200; ++line) {
    b.text(std::to_string(line) + " ").bytes({ESC, 'K', 0x47, 0x2F, ESC, 'H'}).text("\r\n");
  }
  return b.stream();
}

TEST(Model, FeedsAndBitImageRowsAreTheHeads) {
  // Each stream feeds from the top margin, then prints one bit-image column;
  // its ink box shows where the feed ended and how far apart the pins are.
  struct Case {
    const char* name;
    Model model;
    Bytes feed;
    std::uint8_t column;
    int top, height;  // of the column's ink, dots below the top margin
  };
  const Bytes lf5 = {ESC, '3', 12, '\n', '\n', '\n', '\n', '\n'};
  const Case cases[] = {
      {"24: no feed, top pin", Model::pins24, {}, 0x80, 0, 6},
      {"24: all eight pins, 1/60 inch apart", Model::pins24, {}, 0xFF, 0, 48},
      {"24: bottom pin", Model::pins24, {}, 0x01, 42, 6},
      {"24: ESC J 1 = 1/180 inch", Model::pins24, {ESC, 'J', 1}, 0x80, 2, 6},
      {"24: ESC J 7", Model::pins24, {ESC, 'J', 7}, 0x80, 14, 6},
      {"24: ESC J 180 = one inch", Model::pins24, {ESC, 'J', 180}, 0x80, 360, 6},
      {"24: ESC J 0 does not move", Model::pins24, {ESC, 'J', 0}, 0x80, 0, 6},
      {"24: five lines of ESC 3 12 = 1/3 inch", Model::pins24, lf5, 0x80, 120, 6},
      {"24: default lines are 1/6 inch", Model::pins24, {'\n', '\n'}, 0x80, 120, 6},
      {"9: top pin", Model::pins9, {}, 0x80, 0, 5},
      {"9: all eight pins, 1/72 inch apart", Model::pins9, {}, 0xFF, 0, 40},
      {"9: ESC J 1 = 1/216 inch, on the dot row above", Model::pins9, {ESC, 'J', 1}, 0x80, 1, 5},
      {"9: ESC J 3 = 1/72 inch", Model::pins9, {ESC, 'J', 3}, 0x80, 5, 5},
      {"9: three ESC J 1 are kept exactly", Model::pins9, {ESC, 'J', 1, ESC, 'J', 1, ESC, 'J', 1}, 0x80, 5, 5},
      {"9: ESC J 7", Model::pins9, {ESC, 'J', 7}, 0x80, 11, 5},
      {"9: ESC J 216 = one inch", Model::pins9, {ESC, 'J', 216}, 0x80, 360, 5},
      {"9: five lines of ESC 3 12", Model::pins9, lf5, 0x80, 100, 5},
      {"9: default lines are 1/6 inch", Model::pins9, {'\n', '\n'}, 0x80, 120, 5},
  };
  for (const Case& c : cases) {
    Bytes stream = c.feed;
    stream.insert(stream.end(), {ESC, '*', 1, 1, 0, c.column});
    const std::vector<Page> pages = printer::render(stream, RenderOptions{.model = c.model});
    ASSERT_EQ(pages.size(), 1u) << c.name;
    const PageSummary got = summarise(pages[0]);
    EXPECT_EQ(got.top - kMargin, c.top) << c.name;
    EXPECT_EQ(got.bottom - got.top, c.height) << c.name;
    EXPECT_EQ(got.left, kMargin) << c.name;
    EXPECT_EQ(got.right - got.left, kDotsPerInch / 120) << c.name << ": one column of 1/120 inch";
  }
}

TEST(Model, PinsAreReadAsTheirNumber) {
  struct Case {
    const char* text;
    bool ok;
    Model model;
  };
  const Case cases[] = {
      {"24", true, Model::pins24}, {"9", true, Model::pins9}, {"", false, {}},      {"8", false, {}},
      {"09", false, {}},           {"24 ", false, {}},        {"pins9", false, {}}, {"18", false, {}},
  };
  for (const Case& c : cases) {
    // Starts from the other model, so that a model left unset shows.
    Model model = c.model == Model::pins9 ? Model::pins24 : Model::pins9;
    const Model before = model;
    EXPECT_EQ(printer::parse_pins(c.text, model), c.ok) << "pins=\"" << c.text << "\"";
    EXPECT_EQ(model, c.ok ? c.model : before) << "pins=\"" << c.text << "\"";
  }
}

TEST(Model, NinePinPagesAreTheOnesPrintedBeforeTheModelBecameAnOption) {
  // The pages of model_stream() as the renderer made them when it knew only
  // the 9-pin geometry (1/216-inch feeds, 1/72-inch pin rows).
  const PageSummary expected[] = {
      {186, 180, 966, 2116, 43526, 0xed0c9aa31a9be7ccULL},
      {360, 200, 2280, 1400, 1286925, 0xbeac15ac6750178dULL},
      {186, 180, 375, 3805, 164520, 0x85a4fcaa3b7a523bULL},
      {190, 180, 375, 605, 21194, 0xb6adeb289b0d08dbULL},
  };
  const std::vector<Page> pages = printer::render(model_stream(), RenderOptions{.model = Model::pins9});
  ASSERT_EQ(pages.size(), std::size(expected));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const PageSummary got = summarise(pages[i]);
    const PageSummary& want = expected[i];
    EXPECT_EQ(got.left, want.left) << "page " << i;
    EXPECT_EQ(got.top, want.top) << "page " << i;
    EXPECT_EQ(got.right, want.right) << "page " << i;
    EXPECT_EQ(got.bottom, want.bottom) << "page " << i;
    EXPECT_EQ(got.dots, want.dots) << "page " << i;
    EXPECT_EQ(got.digest, want.digest) << "page " << i << std::hex << " digest 0x" << got.digest;
  }
}

}  // namespace
