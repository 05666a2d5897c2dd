// SPDX-License-Identifier: GPL-2.0-or-later
// Screen text reader tests: text drawn on the surface read back from its pixels, cell colours.
#include <gtest/gtest.h>

#include <string>

#include "platform/encoding.h"
#include "platform/font.h"
#include "platform/gfx_picture.h"
#include "platform/graphics.h"
#include "platform/screen_text.h"
#include "platform/surface.h"

namespace gfx = platform::gfx;

namespace {

class ScreenText : public ::testing::Test {
 protected:
  void SetUp() override { gfx_test::reset_all(); }

  // Draws text with its first cell at grid cell (col, row).
  static void put(int col, int row, const std::string& text, int colour = 15) {
    gfx::set_color(colour);
    gfx::out_text_xy(8 * col, 19 * row, text);
  }
};

std::string pad(const std::string& s) {
  return s + std::string(static_cast<std::size_t>(80 - platform::display_columns(s)), ' ');
}

TEST_F(ScreenText, BlankScreenIs25LinesOf80Spaces) {
  std::string want;
  for (int r = 0; r < 25; ++r) want += std::string(80, ' ') + (r < 24 ? "\n" : "");
  EXPECT_EQ(platform::screen_text(), want);
}

TEST_F(ScreenText, MixedHalfAndFullWidthRoundTrip) {
  const std::string lines[] = {
      "融資先 １  融資先 ２",
      "1: デ－タ入力  ｷﾝﾘﾋｮｳ  ﾌﾟﾘﾝﾀnotready",
      "元利均等 123,456万 4.125% (ABC) [x] {y} ~!@#$^&*_+=|;:'\"<>?/",
      "年利? 入力: 期間? ―  ボ－ナス額",
  };
  for (int i = 0; i < 4; ++i) put(i == 3 ? 2 : 0, 3 + 2 * i, lines[i], i + 9);
  EXPECT_EQ(platform::screen_row(3), pad(lines[0]));
  EXPECT_EQ(platform::screen_row(5), pad(lines[1]));
  EXPECT_EQ(platform::screen_row(7), pad(lines[2]));
  EXPECT_EQ(platform::screen_row(9), pad("  " + lines[3]));
  EXPECT_EQ(platform::screen_row(4), std::string(80, ' '));
}

TEST_F(ScreenText, TextAtTheLastCellsOfTheGrid) {
  put(78, 24, "漢");
  put(0, 24, "ﾊｰﾄﾞｺﾋﾟｰ");
  const std::string row = platform::screen_row(24);
  EXPECT_EQ(row, "ﾊｰﾄﾞｺﾋﾟｰ" + std::string(70, ' ') + "漢");
  const std::string all = platform::screen_text();
  EXPECT_EQ(all.substr(all.rfind('\n') + 1), row);
}

TEST_F(ScreenText, UnknownInkReadsAsQuestionMark) {
  gfx::set_fill_style(1, 7);
  gfx::bar(8, 0, 15, 15);         // a full cell of ink
  gfx::put_pixel(16 + 3, 17, 7);  // ink below the glyph rows only: still blank
  EXPECT_EQ(platform::screen_cells(0, 0, 3, 1), " ? ");
}

TEST_F(ScreenText, EveryCharacterReadsBackAsItsGlyph) {
  // Look-alike characters may read as one another; the glyph read must be the glyph drawn.
  int exact = 0, total = 0;
  for (const auto& e : platform::font::entries()) {
    if (!e.canonical || e.cp == U' ' || e.cp == U'\u3000') continue;
    ++total;
    gfx::reset();
    put(10, 1, "a" + platform::to_utf8(e.cp) + "b");
    const std::string row = platform::screen_row(1);
    const std::u32string got = platform::to_u32(row.substr(10)).substr(0, 3);
    ASSERT_EQ(got.size(), 3u) << "U+" << std::hex << e.cp << " read " << row;
    ASSERT_EQ(got[0], U'a');
    ASSERT_EQ(got[2], U'b');
    const auto drawn = platform::font::glyph(e.cp);
    const auto read = platform::font::glyph(got[1]);
    ASSERT_EQ(read.width, drawn.width) << "U+" << std::hex << e.cp;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(read.bits), static_cast<std::size_t>(read.width * 2)),
              std::string(reinterpret_cast<const char*>(drawn.bits), static_cast<std::size_t>(drawn.width * 2)))
        << "U+" << std::hex << e.cp;
    exact += got[1] == e.cp;
  }
  EXPECT_GT(exact, total * 99 / 100) << "exact " << exact << " of " << total;
}

TEST_F(ScreenText, CellsOfARectangle) {
  put(10, 2, "ab漢字cd");
  put(10, 3, "EFGHIJKL");
  EXPECT_EQ(platform::screen_cells(10, 2, 8, 2), "ab漢字cd\nEFGHIJKL");
  EXPECT_EQ(platform::screen_cells(12, 2, 4, 1), "漢字");
  EXPECT_EQ(platform::screen_cells(13, 2, 2, 1), "??");  // both halves cut
  EXPECT_EQ(platform::screen_cells(11, 2, 2, 1), "b?");
  EXPECT_EQ(platform::screen_cells(78, 24, 10, 10), "  ");  // clamped to the grid
}

TEST_F(ScreenText, CellColour) {
  put(0, 0, "A", 3);
  put(1, 0, "漢", 12);
  gfx::set_color(4);
  gfx::put_pixel(8 * 0 + 7, 15, 4);  // one stray pixel does not outvote the glyph
  EXPECT_EQ(platform::cell_color(0, 0), 3);
  EXPECT_EQ(platform::cell_color(1, 0), 12);
  EXPECT_EQ(platform::cell_color(2, 0), 12);
  EXPECT_EQ(platform::cell_color(3, 0), 0);
}

TEST_F(ScreenText, ReadsAGivenSurface) {
  put(0, 0, "X");
  const platform::Surface copy = platform::surface();
  gfx::reset();
  EXPECT_EQ(platform::screen_row(0, copy), pad("X"));
  EXPECT_EQ(platform::screen_row(0), pad(""));
}

}  // namespace
