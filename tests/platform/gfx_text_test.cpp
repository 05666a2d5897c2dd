// SPDX-License-Identifier: GPL-2.0-or-later
// Text drawing tests: glyph pixels, widths and heights, justification, current position, the small font.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/gfx_picture.h"
#include "platform/graphics.h"
#include "platform/surface.h"

namespace gfx = platform::gfx;
using gfx_test::picture;
using Picture = std::vector<std::string>;

namespace {

class Text : public ::testing::Test {
 protected:
  void SetUp() override { gfx_test::reset_all(); }
};

// A glyph of the Unifont hex file ("0041:0000...") as rows, '.' and `ink`.
Picture hex_glyph(const std::string& hex, char ink) {
  const int width = static_cast<int>(hex.size()) / 4;  // 32 digits: 8 wide, 64: 16 wide
  Picture rows;
  for (int r = 0; r < 16; ++r) {
    const std::string digits = hex.substr(static_cast<std::size_t>(r * width / 4), static_cast<std::size_t>(width / 4));
    const unsigned long bits = std::stoul(digits, nullptr, 16);
    std::string row;
    for (int x = 0; x < width; ++x) row += (bits >> (width - 1 - x)) & 1 ? ink : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST_F(Text, DefaultFontDrawsUnifontGlyphs) {
  struct Case {
    const char* text;
    const char* hex;  // from unifont_jp.hex
    int width;
  };
  const Case cases[] = {
      {"A", "0000000018242442427E424242420000", 8},
      {"0", "00000000182442464A52624224180000", 8},
      {"ｱ", "00007F01090A0A080808081010202000", 8},
      {"漢", "208810880FFF008843FE2222122203FE08200BFE102017FF2050218C46030000", 16},
  };
  for (const auto& c : cases) {
    gfx::reset();
    gfx::set_color(10);
    gfx::out_text_xy(20, 30, c.text);
    EXPECT_EQ(picture(20, 30, c.width, 16), hex_glyph(c.hex, 'A')) << "case=" << c.text;
    // Nothing outside the cell.
    int outside = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if ((x < 20 || x >= 20 + c.width || y < 30 || y >= 46) && platform::surface().at(x, y)) ++outside;
    EXPECT_EQ(outside, 0) << "case=" << c.text;
  }
}

TEST_F(Text, NarrowGlyphInWideCellIsCentred) {
  // "§" is double-column in CP932 but 8 wide in Unifont: columns 4-11 of its cell.
  gfx::set_color(3);
  gfx::out_text_xy(0, 0, "§");
  const Picture narrow = hex_glyph("000000003C42403C42423C02423C0000", '3');
  Picture want;
  for (const auto& row : narrow) want.push_back("...." + row + "....");
  EXPECT_EQ(picture(0, 0, 16, 16), want);
}

TEST_F(Text, BoxDrawingReachesTheCellEdges) {
  // "─" is 8 wide in Unifont; widened, its line runs across the whole 16-pixel cell so that lines join.
  gfx::set_color(7);
  gfx::out_text_xy(0, 0, "──");
  EXPECT_EQ(picture(0, 7, 32, 1)[0], std::string(32, '7'));
}

TEST_F(Text, WidthAndHeight) {
  struct Case {
    const char* text;
    int font, size;
    int width, height;
  };
  const Case cases[] = {
      {"", 0, 1, 0, 16},    {"A", 0, 1, 8, 16},   {"A漢ｱ", 0, 1, 32, 16}, {"融資先 １", 0, 1, 72, 16},
      {"AB", 0, 2, 32, 32}, {"123", 2, 4, 18, 7}, {"123", 2, 8, 36, 14},  {"1", 2, 1, 6, 7},
  };
  for (const auto& c : cases) {
    gfx::set_text_style(c.font, 0, c.size);
    EXPECT_EQ(gfx::text_width(c.text), c.width) << "case=" << c.text << " font=" << c.font << " size=" << c.size;
    EXPECT_EQ(gfx::text_height(c.text), c.height) << "case=" << c.text << " font=" << c.font << " size=" << c.size;
  }
}

TEST_F(Text, OutTextMovesThePositionOnlyWhenLeftJustified) {
  gfx::move_to(10, 20);
  gfx::out_text("A漢");
  EXPECT_EQ(gfx::get_x(), 34);
  EXPECT_EQ(gfx::get_y(), 20);
  gfx::out_text("B");
  EXPECT_EQ(gfx::get_x(), 42);
  gfx::out_text_xy(0, 0, "CCC");
  EXPECT_EQ(gfx::get_x(), 42);
  gfx::set_text_justify(1, 2);
  gfx::out_text("D");
  EXPECT_EQ(gfx::get_x(), 42);
}

TEST_F(Text, ConsecutiveOutTextEqualsOneString) {
  gfx::set_color(15);
  gfx::move_to(5, 5);
  gfx::out_text("AB");
  gfx::out_text("漢C");
  const Picture two = picture(0, 0, 60, 25);
  gfx::reset();
  gfx::set_color(15);
  gfx::out_text_xy(5, 5, "AB漢C");
  EXPECT_EQ(picture(0, 0, 60, 25), two);
}

TEST_F(Text, JustificationPlacesTheBoxCorner) {
  // Drawing justified at (100, 100) equals drawing left/top at the box's corner.
  struct Case {
    int horiz, vert;
    int x0, y0;  // where the left/top drawing goes, for "A漢" (24 x 16)
  };
  const Case cases[] = {
      {0, 2, 100, 100}, {1, 2, 88, 100}, {2, 2, 77, 100}, {0, 1, 100, 92},
      {0, 0, 100, 85},  {1, 1, 88, 92},  {2, 0, 77, 85},
  };
  for (const auto& c : cases) {
    gfx::reset();
    gfx::set_color(9);
    gfx::out_text_xy(c.x0, c.y0, "A漢");
    const Picture want = picture(60, 60, 80, 80);
    gfx::reset();
    gfx::set_color(9);
    gfx::set_text_justify(c.horiz, c.vert);
    gfx::out_text_xy(100, 100, "A漢");
    EXPECT_EQ(picture(60, 60, 80, 80), want) << "case=" << c.horiz << "," << c.vert;
  }
}

TEST_F(Text, TextIsTransparentAndInTheDrawingColour) {
  gfx::set_fill_style(1, 4);
  gfx::bar(0, 0, 7, 15);
  gfx::set_color(14);
  gfx::out_text_xy(0, 0, "A");
  const Picture glyph = hex_glyph("0000000018242442427E424242420000", 'E');
  Picture want;
  for (const auto& row : glyph) {
    std::string r = row;
    for (char& ch : r)
      if (ch == '.') ch = '4';
    want.push_back(r);
  }
  EXPECT_EQ(picture(0, 0, 8, 16), want);
}

TEST_F(Text, SizeScalesEachPixel) {
  gfx::set_color(1);
  gfx::set_text_style(0, 0, 2);
  gfx::out_text_xy(0, 0, "A");
  const Picture glyph = hex_glyph("0000000018242442427E424242420000", '1');
  Picture want;
  for (const auto& row : glyph) {
    std::string wide;
    for (char ch : row) wide += std::string(2, ch);
    want.push_back(wide);
    want.push_back(wide);
  }
  EXPECT_EQ(picture(0, 0, 16, 32), want);
}

TEST_F(Text, CharactersOutsideTheFont) {
  // A character CP932 cannot hold is drawn as the full-width question mark; control codes are blank.
  gfx::set_color(15);
  gfx::out_text_xy(0, 0, "？");
  const Picture question = picture(0, 0, 16, 16);
  gfx::reset();
  gfx::set_color(15);
  gfx::out_text_xy(0, 0, "\U0001F600");
  EXPECT_EQ(picture(0, 0, 16, 16), question);
  gfx::reset();
  gfx::move_to(0, 0);
  gfx::out_text("\t\x01");
  EXPECT_EQ(gfx_test::ink_count(), 0);
  EXPECT_EQ(gfx::get_x(), 16);
}

TEST_F(Text, SmallFontGlyphs) {
  gfx::set_color(2);
  gfx::set_text_style(2, 0, 4);
  gfx::out_text_xy(0, 0, "10");
  EXPECT_EQ(picture(0, 0, 13, 8), (Picture{"..2....222...", ".22...2...2..", "..2...2..22..", "..2...2.2.2..",
                                           "..2...22..2..", "..2...2...2..", ".222...222...", "............."}));
  gfx::reset();
  gfx::set_color(2);
  gfx::set_text_style(2, 0, 8);  // twice the natural size
  gfx::out_text_xy(0, 0, "1");
  EXPECT_EQ(picture(0, 0, 12, 4), (Picture{"....22......", "....22......", "..2222......", "..2222......"}));
}

TEST_F(Text, SmallFontJustifiedLikeAxisNumbers) {
  // Centred under a tick, and right-aligned left of an axis, as the graphs place their numbers.
  gfx::set_color(15);
  gfx::set_text_style(2, 0, 4);
  gfx::set_text_justify(1, 1);
  gfx::out_text_xy(50, 50, "5");  // box 6 x 7 from (47, 47)
  gfx::set_text_justify(2, 1);
  gfx::out_text_xy(100, 50, "5");  // box from (95, 47)
  const Picture five = {"22222.", "2.....", "2222..", "....2.", "....2.", "2...2.", ".222.."};
  Picture want;
  for (const auto& row : five) {
    std::string r = row;
    for (char& ch : r)
      if (ch == '2') ch = 'F';
    want.push_back(r);
  }
  EXPECT_EQ(picture(47, 47, 6, 7), want);
  EXPECT_EQ(picture(95, 47, 6, 7), want);
}

TEST_F(Text, VerticalTextIsRotatedAnticlockwise) {
  gfx::set_color(6);
  gfx::set_text_style(0, 1, 1);
  gfx::out_text_xy(40, 40, "A");  // left/top: box x 40-55, y 40-47
  const Picture glyph = hex_glyph("0000000018242442427E424242420000", '6');
  Picture want(8, std::string(16, '.'));
  for (int gy = 0; gy < 16; ++gy)
    for (int gx = 0; gx < 8; ++gx)
      want[static_cast<std::size_t>(7 - gx)][static_cast<std::size_t>(gy)] =
          glyph[static_cast<std::size_t>(gy)][static_cast<std::size_t>(gx)];
  EXPECT_EQ(picture(40, 40, 16, 8), want);
  int glyph_ink = 0;
  for (const auto& row : glyph) glyph_ink += static_cast<int>(std::count(row.begin(), row.end(), '6'));
  EXPECT_EQ(gfx_test::ink_count(), glyph_ink);  // nothing outside the rotated box
}

TEST_F(Text, TextClipsToViewport) {
  gfx::set_viewport(0, 0, 3, 100, true);
  gfx::set_color(15);
  gfx::out_text_xy(0, 0, "AAAA");
  for (int y = 0; y < 20; ++y)
    for (int x = 4; x < 40; ++x) ASSERT_EQ(platform::surface().at(x, y), 0) << x << "," << y;
  EXPECT_GT(gfx_test::ink_count(), 0);
}

}  // namespace
