// SPDX-License-Identifier: GPL-2.0-or-later
// Menus of the menu column: drawing, the cursor, choosing by key, the guide line and messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/draw.h"
#include "display/view.h"
#include "platform/keyboard.h"
#include "support/harness.h"
#include "ui/menu.h"

namespace {

const char* const kMainLike[] = {"［メニュ］",    " ",         "1: デ－タ入力", "2: 一覧表出力", "3: グラフ",
                                 "4: 金利表更新", "R: 再開始", "H: ﾊｰﾄﾞｺﾋﾟｰ",   "E: 終了"};

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::reset_platform();
    display::reset();
    display::screen();
    ui::reset();
  }

  // Shows menu and lets the user choose with keys; the key chosen.
  int choose(const std::vector<const char*>& menu, std::string_view keys, bool runs_out = false) {
    int chosen = -1;
    const auto status = support::run_headless(
        [&] {
          ui::menu_disp(static_cast<std::uint8_t>(menu.size()), menu.data());
          chosen = ui::inmenu();
        },
        keys);
    EXPECT_EQ(status.has_value(), runs_out) << "keys=" << keys;
    return chosen;
  }

  // Menu column text of row r (columns 67-79), trailing blanks removed.
  static std::string menu_row(int r) {
    std::string s = support::screen_cells(67, r, 13, 1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
    return s;
  }

  // Rows of the menu column drawn in colour c.
  static std::vector<int> rows_in_colour(int c) {
    std::vector<int> rows;
    for (int r = 0; r < 25; ++r)
      if (support::cell_colour(67, r) == c) rows.push_back(r);
    return rows;
  }
};

const std::vector<const char*> kMain(std::begin(kMainLike), std::end(kMainLike));

TEST_F(MenuTest, DrawsTitleEntriesAndHighlightInTheMenuColumn) {
  choose(kMain, "", true);  // the run ends while the menu waits
  EXPECT_EQ(menu_row(0), "［メニュ］");
  EXPECT_EQ(menu_row(2), "1: デ－タ入力");
  EXPECT_EQ(menu_row(7), "H: ﾊｰﾄﾞｺﾋﾟｰ");
  EXPECT_EQ(menu_row(8), "E: 終了");
  EXPECT_EQ(support::cell_colour(69, 0), 14) << "title";
  EXPECT_EQ(rows_in_colour(3), std::vector<int>{2}) << "the first menu opens on its first choice";
  EXPECT_EQ(support::cell_colour(67, 3), 15);
  EXPECT_EQ(menu_row(24), "ﾒﾆｭ選択?");
  EXPECT_EQ(support::cell_colour(67, 24), 2) << "guide text is green";
  EXPECT_EQ(support::colour_at(531, 0), 0);
}

TEST_F(MenuTest, CursorKeysMoveWithoutWrapping) {
  struct Case {
    const char* keys;
    int chosen;
  };
  const Case cases[] = {
      {"{Enter}", '1'},
      {"{Up}{Up}{Enter}", '1'},  // stays on the first choice
      {"{Down}{Enter}", '2'},
      {"\x18\x18{Enter}", '3'},                                                // Ctrl+X
      {"{Down}{Down}\x05{Enter}", '2'},                                        // Ctrl+E
      {"{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}", 'E'},  // stays on the last
      {"{Left}{Right}{Enter}", '1'},                                           // left and right choose nothing
  };
  for (const Case& c : cases) {
    ui::reset();
    EXPECT_EQ(choose(kMain, c.keys), c.chosen) << "keys=" << c.keys;
  }
}

TEST_F(MenuTest, AKeyChoosesItsEntryAtOnceInEitherCase) {
  struct Case {
    const char* keys;
    int chosen;
  };
  const Case cases[] = {{"h", 'H'}, {"H", 'H'}, {"e", 'E'}, {"9x3", '3'}};
  for (const Case& c : cases) {
    ui::reset();
    EXPECT_EQ(choose(kMain, c.keys), c.chosen) << "keys=" << c.keys;
  }
  EXPECT_EQ(rows_in_colour(3), std::vector<int>{4}) << "the highlight moved to 3: グラフ";
  EXPECT_EQ(ui::cy, 5);
}

// Entry k stands at y 19k to 19k + 15 of the menu column (x 536-639).
TEST_F(MenuTest, AClickOnAnEntryChoosesItAsItsKeyWould) {
  struct Case {
    const char* keys;
    int chosen;
    int cy;
  };
  const Case cases[] = {
      {"{Click 536,57}", '2', 4},                               // the first pixel of 2: 一覧表出力
      {"{Click 639,75}", '2', 4},                               // the last row of its line
      {"{Click 600,152}", 'E', 9},                              // E: 終了
      {"{Click 600,38}", '1', 3},                               // 1: デ－タ入力
      {"{Click 535,57}3", '3', 5},                              // left of the column: nothing; then a key
      {"{Click 600,0}{Click 600,20}{Click 600,171}H", 'H', 8},  // the title, the blank line, below the menu
  };
  for (const Case& c : cases) {
    ui::reset();
    EXPECT_EQ(choose(kMain, c.keys), c.chosen) << "keys=" << c.keys;
    EXPECT_EQ(ui::cy, c.cy) << "keys=" << c.keys;
    EXPECT_EQ(rows_in_colour(3), std::vector<int>{c.cy - 1}) << "keys=" << c.keys << ": highlighted";
  }
  // A display line is not chosen by a click either.
  const std::vector<const char*> menu = {"［メニュ］", " ", "S: 開始年度", "    1 年", "T: 出力単位", ".: END"};
  ui::reset();
  EXPECT_EQ(choose(menu, "{Click 600,60}{Click 600,80}"), 'T');
}

TEST_F(MenuTest, AClickIsNoKeyOutsideAMenu) {
  platform::KeyPress got{};
  std::int16_t code = -1;
  support::run_headless(
      [&] {
        got = platform::read_key();
        while ((code = ui::inkey()) == 0) {
        }
      },
      "{Click 600,60}x{Click 600,60}y");
  EXPECT_EQ(got.ch, 'x');
  EXPECT_EQ(code, 'y') << "inkey() passes over a click";
}

TEST_F(MenuTest, DotChoosesEnd) {
  const std::vector<const char*> menu = {"［メニュ］", " ", "1: 利率変更", ".: END"};
  EXPECT_EQ(choose(menu, "."), '.');
}

TEST_F(MenuTest, CursorKeptFromALongerMenuStartsOnTheLastEntry) {
  EXPECT_EQ(choose(kMain, "E"), 'E');
  const std::vector<const char*> small = {"［メニュ］", " ", "1: 利率変更", "2: 金利表更新", ".: END"};
  EXPECT_EQ(choose(small, "{Enter}"), '.');
}

TEST_F(MenuTest, ADisplayLineCanBeReachedButNotChosen) {
  const std::vector<const char*> menu = {"［メニュ］", " ", "S: 開始年度", "    1 年", "T: 出力単位", ".: END"};
  EXPECT_EQ(choose(menu, "{Down}{Enter}"), 0);
  EXPECT_TRUE(rows_in_colour(3).empty()) << "nothing is highlighted on a display line";
  EXPECT_EQ(menu_row(3), "    1 年");
}

TEST_F(MenuTest, OnlyTheFirst25EntriesAreShown) {
  std::vector<std::string> texts;
  for (int k = 0; k < 30; ++k)
    texts.push_back(std::string(1, static_cast<char>('A' + k % 26)) + ": x" + std::to_string(k));
  std::vector<const char*> menu;
  for (const auto& t : texts) menu.push_back(t.c_str());
  support::run_headless([&] { ui::menu_disp(30, menu.data()); }, "");
  EXPECT_EQ(ui::hnum, 25);
  EXPECT_EQ(menu_row(24), "Y: x24");
}

TEST_F(MenuTest, InkeyReturnsAtOnceAndMapsCursorKeys) {
  EXPECT_EQ(ui::inkey(), 0);
  platform::push_key({0, platform::kScanUp, 0});
  platform::push_key({0, platform::kScanDown, 0});
  platform::push_key({0, platform::kScanLeft, 0});
  platform::push_key({0, platform::kScanRight, 0});
  platform::push_key({0, 0x3B, 0});  // F1
  platform::push_key({'a', 0x1E, 'a'});
  EXPECT_EQ(ui::inkey(), 11);
  EXPECT_EQ(ui::inkey(), 10);
  EXPECT_EQ(ui::inkey(), 8);
  EXPECT_EQ(ui::inkey(), 12);
  EXPECT_EQ(ui::inkey(), 0);
  EXPECT_EQ(ui::inkey(), 'a');
  EXPECT_EQ(ui::inkey(), 0) << "every key was consumed";
}

TEST_F(MenuTest, ChoosingBeepsOnceForThePrompt) {
  choose(kMain, "1");
  EXPECT_EQ(support::tones(), (std::vector<support::Tone>{{2000, 0, 30}}));
}

TEST_F(MenuTest, ErrorMessageIsRedBeepsFiveTimesAndPausesOneSecond) {
  support::run_headless(
      [] {
        ui::guidmsg2("upper line", "lower line");
        ui::errmsg("File not exist");
      },
      "");
  EXPECT_EQ(support::screen_cells(66, 24, 14, 1), "File not exist")
      << "a message wider than the column ends at the screen's edge instead of being cut";
  EXPECT_EQ(support::cell_colour(67, 24), 4);
  EXPECT_EQ(menu_row(23), "upper line") << "the upper guide row stays";
  const auto tones = support::tones();
  ASSERT_EQ(tones.size(), 5u);
  for (std::size_t i = 0; i < tones.size(); ++i) {
    EXPECT_EQ(tones[i].hz, 2000);
    EXPECT_EQ(tones[i].duration_ms, 30);
    EXPECT_EQ(tones[i].start_ms, static_cast<std::int64_t>(30 * i)) << "one tone of about 150 ms";
  }
  ASSERT_FALSE(support::delays().empty());
  EXPECT_EQ(support::delays().back().ms, 1000);
}

TEST_F(MenuTest, ALongMessageLeavesNothingBehindWhenTheGuideLineIsErased) {
  support::run_headless(
      [] {
        ui::errmsg("File not exist");
        ui::guidmsg("ﾒﾆｭ選択?");
      },
      "");
  EXPECT_EQ(support::screen_cells(66, 24, 14, 1), " ﾒﾆｭ選択?     ");
  EXPECT_EQ(support::cell_colour(66, 24), 0);
}

// Erasing a long message takes away what it covered and nothing more: the grey
// frame of the screen's bottom edge stays, and so does the work area.
TEST_F(MenuTest, ALongMessageIsErasedWithoutTheFrameBelowIt) {
  support::run_headless(
      [] {
        display::gclr();
        display::color(15);
        ui::guidmsg2("ABCDEFGHIJKLMNOPQRS", "");
        ui::errmsg("File format err");
        ui::guidmsg("ﾒﾆｭ選択?");
      },
      "");
  for (int x = 0; x <= 530; ++x) ASSERT_EQ(support::colour_at(x, 479), 7) << "x=" << x;
  for (int y = 437; y <= 478; ++y) {
    for (int x = 480; x < 536; ++x) ASSERT_EQ(support::colour_at(x, y), 0) << "x=" << x << " y=" << y;
  }
}

TEST_F(MenuTest, AnErrorLeavesALongUpperGuideTextWhole) {
  // A plan name of 19 columns on the upper row, then a failure reported below it.
  support::run_headless(
      [] {
        ui::guidmsg2("ABCDEFGHIJKLMNOPQRS", "    読込み中");
        ui::errmsg("File format err");
      },
      "");
  EXPECT_EQ(support::screen_cells(61, 23, 19, 1), "ABCDEFGHIJKLMNOPQRS") << "the upper guide row stays whole";
  EXPECT_EQ(support::cell_colour(61, 23), 2);
  EXPECT_EQ(support::screen_cells(64, 24, 16, 1), " File format err");
  EXPECT_EQ(support::cell_colour(65, 24), 4);
}

TEST_F(MenuTest, GuideMessageErasesRowsNineteenToTwentyFourOutsideTheGraph) {
  support::run_headless(
      [&] {
        std::vector<const char*> menu(20, "X: filler");
        menu[0] = "［メニュ］";
        ui::menu_disp(20, menu.data());
        ui::guidmsg("ﾒﾆｭ選択?");
      },
      "");
  EXPECT_EQ(menu_row(18), "X: filler");
  EXPECT_EQ(menu_row(19), "") << "a menu longer than 19 entries loses its foot";
}

TEST_F(MenuTest, OnTheGraphScreenOnlyTheTopAndTheGuideRowsAreErased) {
  support::run_headless(
      [&] {
        std::vector<const char*> menu(20, "X: filler");
        ui::menu_disp(20, menu.data());
        ui::graph_sw = 1;
        ui::mnclr();
        ui::guidmsg("ok");
      },
      "");
  EXPECT_EQ(menu_row(9), "");
  EXPECT_EQ(menu_row(10), "X: filler") << "rows 10 and below (the legend) are kept";
  EXPECT_EQ(menu_row(22), "");  // only 20 entries
  EXPECT_EQ(menu_row(19), "X: filler");
  EXPECT_EQ(menu_row(24), "ok");
}

}  // namespace
