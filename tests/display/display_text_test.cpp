// SPDX-License-Identifier: GPL-2.0-or-later
// Display tests: text on the grid (locate, dsptext, clrtext), labels (kanji, small_moji), spc, await, fnpx.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "display/draw.h"
#include "display/text.h"
#include "display/view.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/encoding.h"
#include "platform/gfx_picture.h"
#include "platform/graphics.h"
#include "platform/headless_backend.h"
#include "platform/screen_text.h"
#include "platform/surface.h"

namespace gfx = platform::gfx;
using namespace display;
using gfx_test::picture;
using Picture = std::vector<std::string>;

namespace {

class Text : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx_test::reset_all();
    display::reset();
    screen();
  }
  static int px(int x, int y) { return platform::surface().at(x, y); }

  // Bounding box of all ink: left, top, right, bottom.
  static std::array<int, 4> ink_box() {
    std::array<int, 4> b{640, 480, -1, -1};
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (px(x, y)) b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
    return b;
  }
};

TEST_F(Text, LocatePlacesTextOnTheGrid) {
  struct Case {
    int16_t col, row;
    const char* text;
    int x, y;  // the cell's top-left pixel
  };
  const Case cases[] = {{0, 0, "A", 0, 0}, {67, 24, "ABC", 536, 456}, {14, 5, "融資先", 112, 95}};
  for (const auto& c : cases) {
    gfx::reset();
    locate(c.col, c.row);
    dsptext(c.text);
    EXPECT_EQ(platform::screen_cells(c.col, c.row, platform::display_columns(c.text), 1), c.text) << "case=" << c.text;
    const auto box = ink_box();
    EXPECT_GE(box[0], c.x) << "case=" << c.text;
    EXPECT_GE(box[1], c.y) << "case=" << c.text;
    EXPECT_LT(box[2], c.x + 8 * platform::display_columns(c.text)) << "case=" << c.text;
    EXPECT_LT(box[3], c.y + 16) << "case=" << c.text;
  }
  // "A" at (0, 0): its glyph's ink starts on row 4, column 3.
  gfx::reset();
  locate(0, 0);
  dsptext("A");
  EXPECT_EQ(picture(0, 4, 8, 2), (Picture{"...FF...", "..F..F.."}));
}

TEST_F(Text, ConsecutiveDsptextContinueTheLine) {
  locate(3, 2);
  dsptext("AB");
  dsptext("漢CD");
  EXPECT_EQ(platform::screen_cells(3, 2, 6, 1), "AB漢CD");
  EXPECT_EQ(gfx::get_x(), 8 * 3 + 8 * 6);
  EXPECT_EQ(gfx::get_y(), 38);
}

TEST_F(Text, ShortTextOverLongerLeavesTheTail) {
  locate(0, 1);
  dsptext("HELLO");
  locate(0, 1);
  dsptext("HI");
  EXPECT_EQ(platform::screen_cells(0, 1, 5, 1), "HILLO");
}

TEST_F(Text, DsptextErasesOnePixelWiderAndTaller) {
  gfx::set_fill_style(1, 4);
  gfx::bar(0, 0, 639, 479);
  gfx::set_color(15);
  locate(1, 1);  // (8, 19)
  dsptext("A");
  // The erased box is x 8-16, y 19-35: inside it only the white glyph on black.
  for (int y = 19; y <= 35; ++y)
    for (int x = 8; x <= 16; ++x) ASSERT_TRUE(px(x, y) == 0 || px(x, y) == 15) << x << "," << y;
  EXPECT_EQ(px(16, 35), 0);
  EXPECT_EQ(px(17, 19), 4);
  EXPECT_EQ(px(8, 36), 4);
  EXPECT_EQ(px(7, 19), 4);
  EXPECT_EQ(px(8, 18), 4);
  EXPECT_EQ(gfx::get_fill_settings(), (gfx::FillSettings{1, 15}));
}

TEST_F(Text, ClrtextErasesWithoutDrawing) {
  gfx::set_fill_style(1, 4);
  gfx::bar(0, 0, 100, 100);
  gfx::move_to(10, 10);
  clrtext("漢字");
  EXPECT_EQ(picture(9, 9, 35, 1)[0], std::string(35, '4'));
  EXPECT_EQ(picture(9, 10, 35, 1)[0], "4" + std::string(33, '.') + "4");
  EXPECT_EQ(picture(9, 26, 35, 1)[0], "4" + std::string(33, '.') + "4");
  EXPECT_EQ(picture(9, 27, 35, 1)[0], std::string(35, '4'));
}

TEST_F(Text, DsptextUsesTheCurrentColour) {
  gfx::set_color(3);
  locate(5, 5);
  dsptext("融資");
  EXPECT_EQ(platform::cell_color(5, 5), 3);
  EXPECT_EQ(platform::cell_color(7, 5), 3);
}

TEST_F(Text, DsptextAfterAGraphWindowWritesAtTheGridPosition) {
  grfvw(0, -1000000, 35, 100000);
  locate(10, 10);
  dsptext("X");
  EXPECT_EQ(platform::screen_cells(10, 10, 1, 1), "X");
  EXPECT_EQ(FACTX, 1);  // the graph's window is gone
  EXPECT_EQ(gfx::get_viewport(), gfx::ViewPort{});
}

TEST_F(Text, KanjiJustification) {
  struct Case {
    int16_t just;
    int x0, y0;  // where the same text drawn left/top lands, for "漢字" (32 x 16) at (100, 100)
  };
  const Case cases[] = {{1, 84, 92}, {0, 100, 85}, {2, 100, 85}, {-7, 100, 85}};
  for (const auto& c : cases) {
    gfx::reset();
    gfx::set_color(12);
    gfx::out_text_xy(c.x0, c.y0, "漢字");
    const Picture want = picture(60, 60, 80, 60);
    gfx::reset();
    gfx::set_color(15);
    kanji(100, 100, "漢字", 12, c.just);
    EXPECT_EQ(picture(60, 60, 80, 60), want) << "just=" << c.just;
    EXPECT_EQ(gfx::get_color(), 15) << "just=" << c.just;
    const gfx::TextSettings t = gfx::get_text_settings();
    EXPECT_EQ(t.horiz, 0) << "just=" << c.just;
    EXPECT_EQ(t.vert, 2) << "just=" << c.just;
    EXPECT_EQ(t.font, 0) << "just=" << c.just;
    EXPECT_EQ(t.size, 1) << "just=" << c.just;
  }
}

TEST_F(Text, KanjiConvertsTheWorldPoint) {
  gwindow(0, 0, 63.9, 47.9);  // ten pixels per unit
  kanji(10, 10, "A", 15, 0);
  EXPECT_EQ(WKX1, 100);
  EXPECT_EQ(WKY1, 100);
  const auto box = ink_box();
  EXPECT_GE(box[0], 100);
  EXPECT_LE(box[3], 100);
  EXPECT_GE(box[1], 85);
}

TEST_F(Text, EmptyKanjiDrawsNothingButResetsJustification) {
  small_moji(2, 1, 15, 50, 50, "12");
  const auto before = platform::surface().pixels;
  kanji(100, 100, "", 15, 1);
  EXPECT_EQ(platform::surface().pixels, before);
  const gfx::TextSettings t = gfx::get_text_settings();
  EXPECT_EQ(t.horiz, 0);
  EXPECT_EQ(t.vert, 2);
}

TEST_F(Text, SmallMojiLeavesItsSettings) {
  gfx::set_color(15);
  small_moji(1, 1, 14, 100, 100, "5");
  EXPECT_EQ(picture(97, 97, 6, 7), (Picture{"EEEEE.", "E.....", "EEEE..", "....E.", "....E.", "E...E.", ".EEE.."}));
  EXPECT_EQ(gfx::get_color(), 15);
  EXPECT_EQ(gfx::get_text_settings(), (gfx::TextSettings{2, 0, 4, 1, 1}));
  EXPECT_EQ(gfx_test::ink_count(), 17);

  // Kept on purpose: until the next kanji, dsptext writes in the small font.
  gfx::reset();
  small_moji(0, 2, 15, 0, 0, "");
  locate(0, 0);
  dsptext("1");
  const auto box = ink_box();
  EXPECT_EQ(box[3] - box[1] + 1, 7);
  EXPECT_EQ(gfx_test::ink_count(), 10);
}

TEST_F(Text, SmallMojiRightAlignedLeftOfAnAxis) {
  small_moji(2, 1, 15, 96, 200, "10");
  const auto box = ink_box();
  EXPECT_EQ(box[2], 96 - 1);  // the last column of a cell is blank: ink ends one left of the point
  EXPECT_EQ(box[0], 96 - 12 + 1 + 1);
  EXPECT_EQ(box[1], 200 - 3);
  EXPECT_EQ(box[3], 200 + 3);
}

TEST_F(Text, SpcWritesSpacesThroughTheConsole) {
  gfx::set_fill_style(1, 4);
  gfx::bar(0, 0, 639, 479);
  platform::console_locate(5, 2);
  spc(3);
  EXPECT_EQ(platform::console_column(), 8);
  EXPECT_EQ(px(4 * 8, 19), 0);
  EXPECT_EQ(px(7 * 8 - 1, 19 + 18), 0);
  EXPECT_EQ(px(7 * 8, 19), 4);
  EXPECT_EQ(px(4 * 8 - 1, 19), 4);

  spc(0);
  EXPECT_EQ(platform::console_column(), 8);
}

TEST_F(Text, SpcCountStopsAt255) {
  // A count above the 8-bit counter's range writes 255 spaces instead of never ending.
  platform::console_locate(1, 1);
  spc(300);
  EXPECT_EQ(platform::console_row(), 4);
  EXPECT_EQ(platform::console_column(), 16);
  spc(-4);
  EXPECT_EQ(platform::console_column(), 16);
}

TEST_F(Text, AwaitWaitsOneSecond) {
  platform::headless::reset();
  platform::reset_backend();
  await();
  ASSERT_EQ(platform::headless::delays().size(), 1u);
  EXPECT_EQ(platform::headless::delays()[0].ms, 1000);
}

TEST_F(Text, LenderColumnsAndTextreverse) {
  const int16_t want[] = {14, 24, 34, 44, 54};
  for (int16_t i = 0; i < 5; ++i) EXPECT_EQ(fnpx(i), want[i]) << "slot=" << i;
  const auto before = platform::surface().pixels;
  textreverse();
  EXPECT_EQ(platform::surface().pixels, before);
  EXPECT_EQ(gyodot, 19);
}

}  // namespace
