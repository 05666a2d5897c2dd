// Tests of the printer-stream renderer: hard copies dot by dot, text at its rows and columns, bad streams.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/font.h"
#include "platform/printer_port.h"
#include "platform/surface.h"
#include "printer/channel.h"
#include "printer/hardcopy.h"
#include "printer/render.h"
#include "support/harness.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using printer::kDotsPerInch;
using printer::Page;

// Paper geometry in dots: half-inch margins, 10 cpi columns, 1/6-inch lines.
constexpr int kMargin = kDotsPerInch / 2;
constexpr int kColumn = kDotsPerInch / 10;
constexpr int kLine = kDotsPerInch / 6;

class Render : public ::testing::Test {
 protected:
  void SetUp() override {
    support::reset_platform();
    platform::printer_reset();
    printer::reset();
    platform::printer_use_memory();
  }
  void TearDown() override {
    platform::printer_reset();
    support::reset_platform();
  }
};

// A screen of distinct colours: scattered pixels, a frame, text-like blocks
// and single rows, so that a lost row, pair or column shows.
void draw_known_screen() {
  platform::Surface& s = platform::surface();
  s.pixels.fill(0);
  std::mt19937 rng(1234);
  for (int i = 0; i < 4000; ++i) {
    s.set(static_cast<int>(rng() % 640), static_cast<int>(rng() % 480), static_cast<std::uint8_t>(1 + rng() % 15));
  }
  for (int x = 0; x < 640; ++x) {
    s.set(x, 0, 7);
    s.set(x, 479, 7);
  }
  for (int y = 0; y < 480; ++y) {
    s.set(0, y, 7);
    s.set(639, y, 7);
  }
  for (int y = 200; y < 219; ++y)
    for (int x = 100; x < 300; x += 2) s.set(x, y, 15);
  for (int x = 320; x < 520; ++x) s.set(x, 301, 4);  // an odd row alone
  for (int x = 320; x < 520; ++x) s.set(x, 310, 14);  // an even row alone
}

TEST_F(Render, HardCopyPrintsEveryPairOfScreenRowsAsOneDotRow) {
  draw_known_screen();
  printer::hcopy(30, 0, 0, 639, 479);
  ASSERT_TRUE(platform::printer_end());
  const std::vector<Page> pages = printer::render(platform::printer_recorded());
  ASSERT_EQ(pages.size(), 1u);
  const Page& page = pages[0];
  // Screen column x is the bit-image column x (1/120 inch) from the start
  // position, 30/60 inch in from the left margin. Screen rows 2d and 2d + 1
  // are dot row d (1/72 inch); band k is fed 12/216 inch below band k - 1 and
  // prints on its bottom four pins, so dot row d stands four pin rows below
  // the band's top.
  const platform::Surface& s = platform::surface();
  const int left = kMargin + 30 * kDotsPerInch / 60;
  const int top = kMargin + 4 * kDotsPerInch / 72;
  const int col_w = kDotsPerInch / 120, row_h = kDotsPerInch / 72;
  std::vector<std::uint8_t> expected(static_cast<std::size_t>(printer::kPageWidthDots) * printer::kPageHeightDots, 0);
  for (int d = 0; d < 240; ++d) {
    for (int x = 0; x < 640; ++x) {
      if (s.at(x, 2 * d) == 0 && s.at(x, 2 * d + 1) == 0) continue;
      for (int yy = 0; yy < row_h; ++yy)
        for (int xx = 0; xx < col_w; ++xx)
          expected[static_cast<std::size_t>(top + d * row_h + yy) * printer::kPageWidthDots + left + x * col_w + xx] = 1;
    }
  }
  int missing = 0, extra = 0;
  std::string first;
  for (int y = 0; y < printer::kPageHeightDots; ++y) {
    for (int x = 0; x < printer::kPageWidthDots; ++x) {
      const bool want = expected[static_cast<std::size_t>(y) * printer::kPageWidthDots + x] != 0;
      const bool got = page.dot(x, y);
      if (want == got) continue;
      (want ? missing : extra) += 1;
      if (first.empty()) first = std::to_string(x) + "," + std::to_string(y);
    }
  }
  EXPECT_EQ(missing, 0) << "first difference at dot " << first;
  EXPECT_EQ(extra, 0) << "first difference at dot " << first;
}

// Reads back the character printed at (row, column) of a page: the screen
// font's glyph scaled to 4 x 3 dots a pixel, centred in its cell of one
// column (36 dots) or two, the cell's top on the line.
bool printed_at(const Page& page, int row, int col, char32_t cp) {
  const platform::font::Glyph g = platform::font::glyph(cp);
  if (g.bits == nullptr) return false;
  const int cell_w = platform::char_columns(cp) * kColumn;
  const int x0 = kMargin + col * kColumn + (cell_w - g.width * 4) / 2;
  const int y0 = kMargin + row * kLine;
  for (int y = -1; y < 17; ++y) {  // a row above and below the glyph must stay blank too
    for (int x = -1; x <= g.width; ++x) {
      const bool ink = x >= 0 && x < g.width && y >= 0 && y < 16 && g.ink(x, y);
      for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 4; ++dx) {
          const int px = x0 + 4 * x + dx, py = y0 + 3 * y + dy;
          if (x < 0 || x >= g.width || y < 0 || y >= 16) {
            if (px < x0 - (cell_w - g.width * 4) / 2 || px >= x0 - (cell_w - g.width * 4) / 2 + cell_w) continue;
          }
          if (page.dot(px, py) != ink) return false;
        }
    }
  }
  return true;
}

TEST_F(Render, TextStandsAtItsRowsAndColumns) {
  const std::vector<std::string> lines = {
      "",
      "",
      "",
      "　　　　借入先名:  公    庫   　返済方法: 元利均等",
      "       1 1,066,180 1,000,000    66,180         0",
      "ﾌﾟﾘﾝﾀ ok 年",
  };
  support::run_headless(
      [&] {
        for (const auto& l : lines) {
          printer::pr_text(l);
          printer::pr_text("\r\n");
        }
        printer::pr_text("\x0c");
      },
      "");
  ASSERT_TRUE(platform::printer_end());
  const std::vector<Page> pages = printer::render(platform::printer_recorded());
  ASSERT_EQ(pages.size(), 1u) << "the form feed ends the only page";
  int checked = 0;
  for (std::size_t row = 0; row < lines.size(); ++row) {
    int col = 0;
    for (char32_t cp : platform::Utf8Chars(lines[row])) {
      if (cp != U' ' && cp != U'　') {
        EXPECT_TRUE(printed_at(pages[0], static_cast<int>(row), col, cp))
            << "row " << row << " column " << col << " U+" << std::hex << static_cast<int>(cp);
        ++checked;
      }
      col += platform::char_columns(cp);
    }
  }
  EXPECT_GE(checked, 40);
}

TEST_F(Render, PagesBreakAtTheBottomMarginAndOnFormFeed) {
  struct Case {
    const char* name;
    std::string stream;
    std::size_t pages;
  };
  std::string sixty, sixty_one;
  for (int i = 0; i < 60; ++i) sixty += "X\r\n";
  sixty_one = sixty + "Y";
  const Case cases[] = {
      {"empty stream: one blank sheet", "", 1},
      {"sixty lines fill one sheet", sixty, 1},
      {"the 61st line goes on the next", sixty_one, 2},
      {"form feed ejects", "A\x0c" "B", 2},
      {"trailing form feed adds no sheet", "A\x0c", 1},
      {"two form feeds: a blank sheet between", "A\x0c\x0c" "B", 3},
      {"fed past the bottom by ESC J", "A\x1bJ\xff\x1bJ\xff\x1bJ\xff\x1bJ\xff\x1bJ\xff\x1bJ\xff\x1bJ\xff\x1bJ\xff\x1bJ\xff" "B", 2},
  };
  for (const Case& c : cases) {
    const auto pages = printer::render(Bytes(c.stream.begin(), c.stream.end()));
    EXPECT_EQ(pages.size(), c.pages) << "case=" << c.name;
  }
  // Line 60 (the 61st) starts the second sheet at its top margin.
  const auto pages = printer::render(Bytes(sixty_one.begin(), sixty_one.end()));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(printed_at(pages[0], 59, 0, U'X'));
  EXPECT_TRUE(printed_at(pages[1], 0, 0, U'Y'));
}

TEST_F(Render, PositionsAndLineSpacingMoveThePrintHead) {
  // ESC $ 60 = one inch in; ESC 3 72 = 1/3 inch lines.
  const Bytes stream = {'A', 0x1B, '$', 60, 0, 'B', 0x1B, '3', 72, '\r', '\n', 'C', '\r', '\n', 'D'};
  const auto pages = printer::render(stream);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(printed_at(pages[0], 0, 0, U'A'));
  EXPECT_TRUE(printed_at(pages[0], 0, 10, U'B'));
  EXPECT_TRUE(printed_at(pages[0], 2, 0, U'C'));   // 1/3 inch = two lines of 1/6
  EXPECT_TRUE(printed_at(pages[0], 4, 0, U'D'));
}

TEST_F(Render, UnknownAndTruncatedCommandsRenderWithoutHarm) {
  // Known text around unknown commands, controls, bytes outside any code and
  // bit images of other densities, whose data must be passed over.
  const Bytes rich = {'A',  0x1B, '@',  0x07, 0x80, 0xFF, 'B',  0x1B, '*',  0x21, 2,    0,    1,    2,    3,    4,
                      5,    6,    'C',  0x1B, '*',  0x00, 1,    0,    0xFF, 'D',  0x1B, 'K',  0x47, 0x2F, 0x00, 0x00,
                      0x7F, 0x7F, 0x1B, 'H',  'E',  0x1B, 'y',  'F',  0x1B, '*',  0x01, 2,    0,    0xFF, 0x81, '\r',
                      '\n', 0x1B, 'J',  36,   0x1B, '3',  0x1B, '$',  0xFF, 0xFF, 'G',  0x0C};
  const auto pages = printer::render(rich);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(printed_at(pages[0], 0, 0, U'A'));
  EXPECT_TRUE(printed_at(pages[0], 0, 1, U'B'));
  EXPECT_TRUE(printed_at(pages[0], 0, 2, U'C'));
  EXPECT_TRUE(printed_at(pages[0], 0, 3, U'D'));
  EXPECT_TRUE(printed_at(pages[0], 0, 4, U'年'));
  EXPECT_TRUE(printed_at(pages[0], 0, 10, U'E')) << "年, a blank for code 0 and one for 7F7F, two columns each";
  EXPECT_TRUE(printed_at(pages[0], 0, 11, U'F'));
  // Every cut of the stream renders.
  for (std::size_t n = 0; n <= rich.size(); ++n) {
    const auto cut = printer::render(rich.data(), n);
    EXPECT_GE(cut.size(), 1u) << "cut at " << n;
  }
  // And so does noise.
  std::mt19937 rng(99);
  for (int round = 0; round < 50; ++round) {
    Bytes noise(4096);
    for (auto& b : noise) b = static_cast<std::uint8_t>(rng() % 4 == 0 ? 0x1B : rng());
    EXPECT_GE(printer::render(noise).size(), 1u);
  }
}

}  // namespace
