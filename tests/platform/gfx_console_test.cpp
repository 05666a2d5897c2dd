// SPDX-License-Identifier: GPL-2.0-or-later
// Console tests: text at the console cursor, and the line editor driven by queued keys.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/encoding.h"
#include "platform/gfx_picture.h"
#include "platform/graphics.h"
#include "platform/headless_backend.h"
#include "platform/keyboard.h"
#include "platform/screen_text.h"
#include "platform/surface.h"

namespace gfx = platform::gfx;

namespace {

class Console : public ::testing::Test {
 protected:
  void SetUp() override { gfx_test::reset_all(); }
  void TearDown() override { platform::reset_backend(); }

  static void type(const std::string& text) {
    const auto keys = platform::keys_for_text(text);
    ASSERT_TRUE(keys.has_value()) << text;
    for (const auto& k : *keys) platform::push_key(k);
  }
};

TEST_F(Console, WriteLandsInTheGridCell) {
  platform::console_locate(68, 25);
  platform::console_write("入力: ");
  EXPECT_EQ(platform::screen_cells(67, 24, 6, 1), "入力: ");
  EXPECT_EQ(platform::cell_color(67, 24), 15);
  EXPECT_EQ(platform::console_column(), 74);
  EXPECT_EQ(platform::console_row(), 25);
  // The first glyph's cell starts at pixel (536, 456).
  int left = 640, top = 480;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (platform::surface().at(x, y)) left = std::min(left, x), top = std::min(top, y);
  EXPECT_GE(left, 536);
  EXPECT_GE(top, 456);
  EXPECT_LT(left, 536 + 16);
}

TEST_F(Console, WriteClearsTheCellsItCovers) {
  gfx::set_fill_style(1, 4);
  gfx::bar(0, 0, 639, 479);
  platform::console_locate(2, 1);
  platform::console_write("A漢");
  // Cells 1-3 of row 0 (x 8-31, y 0-18): only white ink on black.
  for (int y = 0; y < 19; ++y)
    for (int x = 8; x < 32; ++x) {
      const int c = platform::surface().at(x, y);
      ASSERT_TRUE(c == 0 || c == 15) << x << "," << y;
    }
  EXPECT_EQ(platform::surface().at(7, 0), 4);   // the cell before
  EXPECT_EQ(platform::surface().at(32, 0), 4);  // the cell after
  EXPECT_EQ(platform::surface().at(8, 19), 4);  // the row below
  EXPECT_EQ(platform::screen_cells(1, 0, 3, 1), "A漢");
}

TEST_F(Console, WriteIgnoresTheViewport) {
  gfx::set_viewport(100, 100, 200, 200, true);
  platform::console_locate(1, 1);
  platform::console_write("Z");
  EXPECT_EQ(platform::screen_cells(0, 0, 1, 1), "Z");
}

TEST_F(Console, WriteWrapsAndStopsBelowTheLastRow) {
  platform::console_locate(79, 1);
  platform::console_write("ab漢\nc\rd");
  EXPECT_EQ(platform::screen_cells(78, 0, 2, 1), "ab");
  EXPECT_EQ(platform::screen_cells(0, 1, 2, 1), "漢");  // did not fit after column 80
  EXPECT_EQ(platform::screen_cells(0, 2, 1, 1), "d");   // "c" overwritten after "\r"
  platform::console_locate(80, 25);
  platform::console_write("xy");
  EXPECT_EQ(platform::screen_cells(79, 24, 1, 1), "x");
  EXPECT_EQ(platform::console_row(), 26);  // "y" went below the screen and was not drawn
}

TEST_F(Console, ReadLineEditsAndEnds) {
  struct Case {
    const char* name;
    std::string keys;  // typed text; "\b" Backspace, "\x1b" Esc
    int max_columns;
    std::string want;
  };
  const Case cases[] = {
      {"plain", "4.125", 19, "4.125"},
      {"backspace", "4.5\b2", 19, "4.2"},
      {"backspace past start", "\b\ba", 19, "a"},
      {"esc",
       "ab\x1b"
       "c",
       19, "c"},
      {"empty", "", 19, ""},
      {"capped", "123456", 3, "123"},
      {"capped after deleting", "123\b45", 3, "124"},
      {"wide refused at cap", "漢字a", 3, "漢a"},
      {"kana", "ﾌｧｲﾙ", 19, "ﾌｧｲﾙ"},
      {"not in CP932",
       "a\xF0\x9F\x98\x80"
       "b",
       19, "ab"},
      {"tab ignored", "a\tb", 19, "ab"},
  };
  for (const auto& c : cases) {
    gfx_test::reset_all();
    platform::console_locate(68, 25);
    type(c.keys);
    platform::push_key(platform::kKeyEnter);
    EXPECT_EQ(platform::console_read_line(c.max_columns), c.want) << "case=" << c.name;
    const std::size_t shown = static_cast<std::size_t>(platform::display_columns(c.want));
    EXPECT_EQ(platform::screen_cells(67, 24, 13, 1), c.want + std::string(13 - shown, ' ')) << "case=" << c.name;
    EXPECT_EQ(platform::keys_queued(), 0u) << "case=" << c.name;
    EXPECT_EQ(platform::console_column(), 1) << "case=" << c.name;
    EXPECT_EQ(platform::console_row(), 26) << "case=" << c.name;
  }
}

TEST_F(Console, LeftCursorKeyDeletesLikeBackspace) {
  type("ab");
  platform::push_key(platform::kKeyLeft);
  platform::push_key(platform::kKeyRight);  // ignored
  platform::push_key(platform::kKeyEnter);
  EXPECT_EQ(platform::console_read_line(19), "a");
}

TEST_F(Console, ALineLongerThanTheRestOfTheRowScrollsThereShowingItsEnd) {
  platform::console_locate(78, 10);
  type("12345");
  platform::push_key(platform::kKeyBackspace);
  type("6");
  platform::push_key(platform::kKeyEnter);
  EXPECT_EQ(platform::console_read_line(19), "12346");
  EXPECT_EQ(platform::screen_cells(77, 9, 3, 1), "46 ") << "the end of the line, and a cell for the cursor";
  EXPECT_EQ(platform::screen_cells(76, 9, 1, 1), " ") << "nothing is drawn left of the line's start";
  EXPECT_EQ(platform::console_row(), 11);
}

TEST_F(Console, ALineHoldsItsColumnsEvenWhenTheyScroll) {
  platform::console_locate(75, 3);
  type("ABCDEFGHIJ");
  platform::push_key(platform::kKeyEnter);
  EXPECT_EQ(platform::console_read_line(8), "ABCDEFGH");
  EXPECT_EQ(platform::screen_cells(74, 2, 6, 1), "DEFGH ");
}

TEST_F(Console, CursorShowsWhileEditingAndGoesAtEnter) {
  // The headless backend takes a shot each time the editor waits for a key.
  ASSERT_EQ(platform::headless::start({"a{Shot one}漢{Shot two}{BS}{Shot three}{Enter}", "", true}), std::nullopt);
  platform::console_locate(10, 5);
  EXPECT_EQ(platform::console_read_line(19), "a");
  const auto& shots = platform::headless::shots();
  ASSERT_EQ(shots.size(), 3u);
  struct Case {
    std::size_t shot;
    int cursor_x;  // left edge of the cell holding the underline
  };
  const Case cases[] = {{0, 80}, {1, 96}, {2, 80}};
  for (const auto& c : cases) {
    const platform::Surface& s = shots[c.shot].screen;
    const int y = 4 * 19 + 16;
    EXPECT_EQ(gfx_test::picture(c.cursor_x, y, 8, 2, s), (std::vector<std::string>{"FFFFFFFF", "FFFFFFFF"}))
        << "shot=" << c.shot;
    EXPECT_EQ(gfx_test::picture(c.cursor_x - 8, y, 8, 2, s), (std::vector<std::string>{"........", "........"}))
        << "shot=" << c.shot;
  }
  EXPECT_EQ(platform::screen_cells(9, 4, 3, 1, shots[1].screen), "a漢");
  EXPECT_EQ(platform::screen_cells(9, 4, 3, 1, shots[2].screen), "a  ");
  // After Enter: the text stays, the underline is gone.
  EXPECT_EQ(gfx_test::picture(80, 4 * 19 + 16, 8, 2), (std::vector<std::string>{"........", "........"}));
  EXPECT_EQ(platform::screen_cells(9, 4, 2, 1), "a ");
}

}  // namespace
