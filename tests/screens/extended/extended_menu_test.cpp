// SPDX-License-Identifier: GPL-2.0-or-later
// The extended mode's switch and menus, and the specified mode left exactly as it was.
#include <filesystem>
#include <string>
#include <vector>

#include "extended_fixture.h"
#include "screens/extended/extended.h"
#include "screens/extended/ui/ask.h"
#include "screens/main_loop.h"
#include "support/harness.h"
#include "ui/field.h"

namespace {

using extended_test::cells;
using extended_test::Extended;

TEST_F(Extended, TheSwitchIsExactLikeTheOthers) {
  struct Case {
    std::vector<const char*> args;
    int extended;
  };
  const Case cases[] = {
      {{}, 0}, {{"-x"}, 1}, {{"/x"}, 1}, {{"-8", "/x", "-nm"}, 1}, {{"-X", "/X", "x", "-xx", "--x", "-x "}, 0},
  };
  for (const Case& c : cases) {
    plan::reset();
    std::vector<char*> argv{const_cast<char*>("loan")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    screens::read_switches(static_cast<int>(argv.size()), argv.data());
    std::string name;
    for (const char* a : c.args) name += std::string(a) + " ";
    EXPECT_EQ(plan::extended, c.extended) << name;
    EXPECT_EQ(plan::no_color, c.args.size() == 3 ? 8 : 16) << name;
  }
}

// Shots of the program as specified, recorded before the extended mode was
// built: without the switch the main menu is the same, pixel for pixel.
TEST_F(Extended, WithoutTheSwitchTheMainMenuIsPixelIdenticalToBefore) {
  const auto run = support::run_loan("{Shot main}1{Shot table}.{Shot back}", dir_.path(), {{"-8"}, {}, {}});
  ASSERT_EQ(run.status, 3) << run.err;
  const std::filesystem::path data = LOAN_SCREENS_DATA;
  EXPECT_EQ(support::read_bytes(dir_ / "main.png"), support::read_bytes(data / "main_menu_specified.png"));
  EXPECT_EQ(support::read_bytes(dir_ / "back.png"), support::read_bytes(data / "main_menu_after_entry_specified.png"));
}

TEST_F(Extended, TheMainMenuGainsItsEntryAndTheExtendedMenuItsOwn) {
  const std::vector<std::string> main = {
      "［メニュ］",  "",          "1: デ－タ入力", "2: 一覧表出力", "3: グラフ", "4: 金利表更新",
      "5: 拡張機能", "R: 再開始", "H: ﾊｰﾄﾞｺﾋﾟｰ",   "E: 終了"};
  const std::vector<std::string> ext = {"［拡張］",    "",           "1: 繰上返済", "2: 計画比較", "3: 借入可能額",
                                        "4: 変動金利", "5: ﾛｰﾝ控除", "6: 最適計画", ".: END"};
  // Read back from the recorded shots: each entry within the 13 columns of the menu column.
  plan::extended = 1;
  support::run_headless(screens::run_cycles, "{Shot main}5{Shot ext}");
  for (std::size_t r = 0; r < main.size(); ++r) EXPECT_EQ(cells(shot("main"), 67, static_cast<int>(r), 13), main[r]);
  for (std::size_t r = 0; r < ext.size(); ++r) EXPECT_EQ(cells(shot("ext"), 67, static_cast<int>(r), 13), ext[r]);
  EXPECT_EQ(support::cell_colour(69, 0, shot("ext")), 14) << "title";
  EXPECT_EQ(support::cell_colour(67, 2, shot("ext")), 3) << "the cursor starts on the first choice";
}

// 4 and 5 open their screens, whose questions "." leaves for the menu again. Run from the tests, not from
// the installed program, 5 finds no cap table beside it and says so.
TEST_F(Extended, TheVariableRateAndTaxCreditEntriesOpenTheirScreens) {
  calc_test::compute(0, {.method = 1, .term = 35, .monthly = 2500, .len = {35}, .rate = {1.8}});
  plan::iexist[0] = 1;
  const std::string log = (dir_ / "log").string();
  support::run_headless(
      [&] {
        ASSERT_EQ(platform::headless::open_log(log), std::nullopt);
        extended::aextend();
      },
      "4{Shot var}.{Enter}{Shot back}5{Shot after5}");
  EXPECT_EQ(extended_test::asked(shot("var")), "金利上昇 毎年");
  EXPECT_EQ(cells(shot("back"), 67, 0, 13), "［拡張］");
  EXPECT_EQ(cells(shot("after5"), 67, 0, 13), "［拡張］");
  EXPECT_NE(support::read_bytes(log).find("msg 4 File not exist\n"), std::string::npos) << support::read_bytes(log);
}

TEST_F(Extended, EndGoesBackToTheMainMenu) {
  const auto status = support::run_headless(screens::run_cycles, "5.{Shot back}E");
  EXPECT_FALSE(status.has_value());
  EXPECT_EQ(cells(shot("back"), 67, 6, 13), "5: 拡張機能");
  EXPECT_EQ(support::cell_colour(67, 6, shot("back")), 3) << "the main menu kept its own cursor";
}

// Extended mode: each menu has its own cursor, starting on its first choice.
TEST_F(Extended, EachMenuKeepsItsOwnCursor) {
  support::run_headless(screens::run_cycles, "{Down}{Down}5{Shot ext}{Down}{Shot ext_down}.{Shot main}5{Shot again}");
  EXPECT_EQ(support::cell_colour(67, 2, shot("ext")), 3);
  EXPECT_EQ(support::cell_colour(67, 3, shot("ext_down")), 3);
  EXPECT_EQ(support::cell_colour(67, 6, shot("main")), 3) << "the main menu's cursor stayed on 5";
  EXPECT_EQ(support::cell_colour(67, 8, shot("again")), 3) << "the extended menu's stayed on END, where it was left";
}

TEST_F(Extended, APromptStaysVisibleWhileItsValueIsTyped) {
  struct Case {
    int extended;
    const char* upper;
    const char* lower;
  };
  const Case cases[] = {{1, "年利?", "入力: 4.5"}, {0, "", "入力: 4.5"}};
  for (const Case& c : cases) {
    support::reset_platform();
    ui::reset();
    plan::extended = static_cast<std::int16_t>(c.extended);
    double value = 0;
    support::run_headless(
        [&] {
          ui::guidmsg("年利? ");
          ui::getreal(&value);
        },
        "4.5{Shot typing}{Enter}");
    EXPECT_EQ(cells(shot("typing"), 67, 23, 13), c.upper) << "extended=" << c.extended;
    EXPECT_EQ(cells(shot("typing"), 67, 24, 13), c.lower) << "extended=" << c.extended;
    EXPECT_DOUBLE_EQ(value, 4.5);
  }
}

TEST_F(Extended, TheProgramTakesTheSwitchFromItsCommandLine) {
  for (const char* sw : {"-x", "/x"}) {
    const auto run = support::run_loan("", dir_.path(), {{sw}, {}, {}});
    ASSERT_EQ(run.status, 3) << run.err;
    const std::string text = support::read_bytes(dir_ / "final.txt");
    EXPECT_NE(text.find("5: 拡張機能"), std::string::npos) << sw;
  }
}

// The chooser has a drive entry only where it means something (the extended mode), or as specified.
TEST_F(Extended, TheChooserLeavesOutTheDriveEntryWithoutDrives) {
  for (const int extended : {1, 0}) {
    SetUp();
    plan::extended = static_cast<std::int16_t>(extended);
    std::string name;
    support::run_headless([&] { files::get_file_name(name, 0); }, "{Shot chooser}.");
    const std::string menu = support::screen_cells(67, 0, 13, 12, shot("chooser"));
    EXPECT_EQ(menu.find("D: ﾄﾞﾗｲﾌﾞ") != std::string::npos, extended == 0) << "extended=" << extended;
    EXPECT_NE(menu.find("K: Keyin"), std::string::npos) << "extended=" << extended;
  }
}

// In both modes a click on a menu entry or a chooser entry chooses it, as its key would.
TEST_F(Extended, AClickChoosesMenuAndChooserEntriesInBothModes) {
  for (const int extended : {0, 1}) {
    SetUp();
    loan(0, calc_test::Loan{.method = 1, .term = 30, .monthly = 2400, .len = {30}, .rate = {1.5}});
    save("KEPT");
    plan::linit();
    plan::extended = static_cast<std::int16_t>(extended);
    // 1: デ－タ入力 (row 2), L: デ－タ読込 (row 9), then the chooser's 2: KEPT (row 3; 1 is the parent).
    support::run_headless(screens::run_cycles, "{Click 600,40}{Shot table}{Click 600,175}{Shot chooser}{Click 600,60}");
    const std::string mode = "extended=" + std::to_string(extended);
    EXPECT_EQ(cells(shot("table"), 67, 1, 13), "処理番号") << mode;
    EXPECT_EQ(cells(shot("chooser"), 67, 0, 13), "［ファイル］") << mode;
    EXPECT_EQ(cells(shot("chooser"), 67, 3, 13), "2: KEPT") << mode;
    EXPECT_EQ(plan::iexist[0], 1) << mode << ": KEPT was loaded";
    EXPECT_EQ(plan::rentl[0], 2400) << mode;
  }
}

}  // namespace
