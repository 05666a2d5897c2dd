// SPDX-License-Identifier: GPL-2.0-or-later
// The main loop: switches, the directory pattern, the title and main menu, restart and exit.
#include "screens/main_loop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "display/view.h"
#include "engine/schedule.h"
#include "plan/plan.h"
#include "plan/rate_table.h"
#include "support/harness.h"
#include "ui/menu.h"

namespace {

class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    support::reset_platform();
    screens::reset_program();
    display::screen();
  }

  static std::string row_text(int col, int row, int cols, const platform::Surface& screen = platform::surface()) {
    std::string s = support::screen_cells(col, row, cols, 1, screen);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  support::TempDir dir_;
  support::CurrentDirectory in_dir_{dir_.path()};
};

// The title as read back from the screen, where a full-width space is two blank cells.
std::string title_as_read() {
  std::string t = "（ ホ　ミ　ナ　　ケ　ト　ラ 　Ver2.0 94/5/21）";
  for (std::size_t at; (at = t.find("　")) != std::string::npos;) t.replace(at, 3, "  ");
  return t;
}

TEST_F(MainLoop, SwitchesAreExactAndCaseSensitive) {
  struct Case {
    std::vector<const char*> args;
    int no_color, prt_type;
  };
  const Case cases[] = {
      {{}, 16, 256},
      {{"-8"}, 8, 256},
      {{"/8"}, 8, 256},
      {{"-nm"}, 16, 512},
      {{"/nm"}, 16, 512},
      {{"/8", "-nm", "-8"}, 8, 512},
      {{"-NM", "-88", "8", "/n", "-nmx", "x"}, 16, 256},
  };
  for (const Case& c : cases) {
    plan::reset();
    std::vector<char*> argv{const_cast<char*>("loan")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    screens::read_switches(static_cast<int>(argv.size()), argv.data());
    std::string name;
    for (const char* a : c.args) name += std::string(a) + " ";
    EXPECT_EQ(plan::no_color, c.no_color) << name;
    EXPECT_EQ(plan::prt_type, c.prt_type) << name;
  }
}

TEST_F(MainLoop, DirectoryPatternAtTheRootAndBelow) {
  EXPECT_EQ(plan::directory_pattern("/"), "/*.*");
  EXPECT_EQ(plan::directory_pattern("/home/user"), "/home/user/*.*");
  EXPECT_EQ(plan::directory_pattern(""), "*.*");
}

TEST_F(MainLoop, PathHoldsALongCurrentDirectory) {
  std::filesystem::path deep = dir_.path();
  for (int i = 0; i < 4; ++i) deep /= std::string(40, static_cast<char>('a' + i));
  std::filesystem::create_directories(deep);
  std::filesystem::current_path(deep);
  support::run_headless(screens::set_path, "");
  EXPECT_EQ(plan::path, std::filesystem::current_path().string() + "/*.*");
  EXPECT_GT(plan::path.size(), 160u);
  EXPECT_TRUE(support::tones().empty()) << "no error for a long directory";
}

TEST_F(MainLoop, TitleAndMainMenuWithoutTheRateFile) {
  const auto status = support::run_headless(screens::run_cycles, "");
  EXPECT_EQ(status, 3);
  EXPECT_EQ(row_text(10, 8, 50), title_as_read());
  EXPECT_EQ(support::cell_colour(13, 8), 15);
  const char* const menu[] = {"［メニュ］",    "",          "1: デ－タ入力", "2: 一覧表出力", "3: グラフ",
                              "4: 金利表更新", "R: 再開始", "H: ﾊｰﾄﾞｺﾋﾟｰ",   "E: 終了"};
  for (int r = 0; r < 9; ++r) EXPECT_EQ(row_text(67, r, 13), menu[r]) << "row " << r;
  EXPECT_EQ(support::cell_colour(67, 2), 3) << "the first entry is highlighted";
  EXPECT_EQ(support::cell_colour(67, 3), 15);
  EXPECT_EQ(row_text(67, 24, 13), "ﾒﾆｭ選択?");
  EXPECT_EQ(support::cell_colour(67, 24), 2);
  // "File not exist" with three beeps and the message's own, then the prompt's beep.
  EXPECT_EQ(support::tones().size(), 3u + 5u + 1u);
}

TEST_F(MainLoop, TheRateFileIsReadAtTheStartOfEveryCycle) {
  support::write_bytes(dir_ / "ｷﾝﾘﾋｮｳ", " 1.00 9\r\n");
  plan::ritut[0][0][7] = 9.99;  // an edit that was never written
  const auto status = support::run_headless(screens::run_cycles, "");
  EXPECT_EQ(status, 3);
  EXPECT_DOUBLE_EQ(plan::ritut[0][0][0], 1.00);
  EXPECT_EQ(plan::ktrmt[0][0][0], 9);
  EXPECT_DOUBLE_EQ(plan::ritut[0][0][7], 9.99) << "entries the file does not hold stay";
  EXPECT_EQ(support::tones().size(), 1u) << "only the prompt's beep";
}

TEST_F(MainLoop, RestartEmptiesThePlanAndEndLeaves) {
  std::optional<int> status;
  int cycles_left = 0;
  status = support::run_headless(
      [&] {
        plan::iexist[2] = 1;
        plan::nam[2] = 4;
        plan::ns = 7;
        screens::run_cycles();
        cycles_left = 1;
      },
      "r{Shot restarted}E");
  EXPECT_FALSE(status.has_value());
  EXPECT_EQ(cycles_left, 1) << "E ends the cycles";
  EXPECT_EQ(plan::iexist[2], 0);
  EXPECT_EQ(plan::nam[2], 0);
  EXPECT_EQ(plan::ns, 1);
  const auto& shots = platform::headless::shots();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(row_text(10, 8, 50, shots[0].screen), title_as_read());
}

// A restart starts the plan afresh and nothing else: the switches, the path, the
// schedules last computed and the menu's cursor (on "R: 再開始") carry over.
TEST_F(MainLoop, RestartKeepsWhatTheCycleDoesNotStartAfresh) {
  plan::no_color = 8;
  plan::path = "/plans/*.*";
  engine::sm[0] = 96327;
  const auto status = support::run_headless(screens::run_cycles, "R{Shot restarted}");
  EXPECT_EQ(status, 3);
  EXPECT_EQ(plan::no_color, 8);
  EXPECT_EQ(plan::path, "/plans/*.*");
  EXPECT_EQ(engine::sm[0], 96327);
  const auto& shots = platform::headless::shots();
  ASSERT_GE(shots.size(), 1u);
  ASSERT_EQ(shots[0].name, "restarted");
  EXPECT_EQ(row_text(67, 6, 13, shots[0].screen), "R: 再開始");
  EXPECT_EQ(support::cell_colour(67, 6, shots[0].screen), 3) << "the cursor stays on the restart";
  EXPECT_EQ(support::cell_colour(67, 2, shots[0].screen), 15);
}

TEST_F(MainLoop, KeysThatAreNotOnTheMenuDoNothing) {
  const auto status = support::run_headless(screens::run_cycles, "9xZ{Shot after}");
  EXPECT_EQ(status, 3);
  const auto& shots = platform::headless::shots();
  ASSERT_GE(shots.size(), 1u);
  EXPECT_EQ(support::screen_text(shots[0].screen), support::screen_text());
  EXPECT_EQ(support::cell_colour(67, 2), 3);
}

TEST_F(MainLoop, TheProgramExitsWithStatusZeroOnEnd) {
  struct Case {
    const char* keys;
    int status;
  };
  const Case cases[] = {{"E", 0}, {"e", 0}, {"R{Enter}E", 0}, {"", 3}};
  for (const Case& c : cases) {
    support::TempDir dir;
    const auto run = support::run_loan(c.keys, dir.path(), {{"-8", "/nm", "--unknown"}, {}, {}});
    EXPECT_EQ(run.status, c.status) << "keys=" << c.keys << " " << run.err;
    EXPECT_EQ(run.err, "") << "keys=" << c.keys;
  }
}

}  // namespace
