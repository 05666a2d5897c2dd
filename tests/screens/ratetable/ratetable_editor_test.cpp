// SPDX-License-Identifier: GPL-2.0-or-later
// Scenario tests of the rate table screen: the table as shown, the in-place editor, writing the file, main-menu "4".
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plan/rate_table.h"
#include "screens/files_fixture_test.h"
#include "screens/ratetable/editor.h"

namespace {

using namespace files_test;
using plan::ktrmt;
using plan::ritut;

class RateTable : public ::testing::Test {
 protected:
  void SetUp() override { reset_all(); }
};

// The table as the built-in defaults hold it, to compare with after an edit.
struct TableCopy {
  double rate[3][4][8];
  std::int16_t years[3][4][8];
  TableCopy() {
    std::memcpy(rate, ritut, sizeof rate);
    std::memcpy(years, ktrmt, sizeof years);
  }
};

// Entries of the table that differ from a copy, as "c/k/s".
std::vector<std::string> changed_since(const TableCopy& t) {
  std::vector<std::string> out;
  for (int s = 0; s < 3; ++s)
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < 8; ++c)
        if (ritut[s][k][c] != t.rate[s][k][c] || ktrmt[s][k][c] != t.years[s][k][c])
          out.push_back(std::to_string(c + 1) + "/" + std::to_string(k + 1) + "/" + std::to_string(s + 1));
  return out;
}

TEST_F(RateTable, ScreenShowsEveryOptionOnItsOwnRow) {
  const auto status = support::run_headless(ratetable::akinri, "{Shot t}.");
  EXPECT_FALSE(status.has_value()) << "END returns to the main menu";
  const platform::Surface& t = shot("t");
  // (The screen reads an ideographic space back as two spaces.)
  struct Case {
    int col, row, width;
    const char* text;
  };
  const Case cases[] = {
      {20, 1, 18, "金  利  表  更  新"},
      {45, 3, 10, "段階性金利"},
      {3, 4, 20, " 1          公    庫"},
      {24, 4, 1, "1"},
      {30, 4, 9, " 4.10%  5"},
      {40, 4, 9, " 4.10%  5"},
      {50, 4, 9, " 4.50% -1"},
      {24, 5, 1, "2"},
      {50, 5, 9, " 4.70% -1"},
      {24, 6, 1, "3"},
      {30, 6, 9, " 4.30%  5"},
      {24, 7, 1, "4"},
      {30, 7, 9, " 5.50%  5"},
      {50, 7, 9, " 6.00% -1"},
      {0, 8, 67, ""},
      {3, 9, 20, " 2          年    金"},
      {30, 9, 9, " 4.48%  5"},
      {40, 9, 9, " 4.48% -1"},
      {50, 9, 9, ""},
      {24, 10, 1, "2"},
      {30, 10, 9, " 4.59%  5"},
      {0, 11, 67, ""},
      {3, 12, 20, " 3          財    形"},
      {30, 12, 9, " 4.20%  3"},
      {40, 12, 9, " 4.20% -1"},
      {3, 14, 20, " 4          都市銀行"},
      {24, 14, 1, "1"},
      {30, 14, 9, " 4.80% -1"},
      {40, 14, 19, ""},
      {24, 15, 1, ""},
      {3, 16, 20, " 5          信託銀行"},
      {30, 16, 9, " 4.80% -1"},
      {3, 18, 20, " 6          住宅融資"},
      {30, 18, 9, " 7.08%  5"},
      {40, 18, 9, " 7.44% -1"},
      {3, 20, 20, " 7          社内融資"},
      {30, 20, 9, " 5.00% -1"},
      {3, 22, 20, " 8          その他"},
      {30, 22, 9, " 8.00% -1"},
  };
  for (const Case& c : cases) EXPECT_EQ(cells(c.col, c.row, c.width, t), c.text) << "col=" << c.col << " row=" << c.row;
  const std::vector<std::string> menu = {"［メニュ］", "", "1: 利率変更", "2: 金利表更新", "H: ﾊｰﾄﾞｺﾋﾟｰ", ".: END"};
  const std::vector<std::string> rows = menu_rows(t);
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 6), menu);
}

TEST_F(RateTable, EditorRefusesCategoriesSixToEightAndEndsOnEnter) {
  const TableCopy before;
  const auto status = support::run_headless(ratetable::akinri, "1{Shot ask}678x{Enter}{Shot back}.");
  EXPECT_FALSE(status.has_value());
  EXPECT_EQ(guide_lower(shot("ask")), "番号?");
  EXPECT_EQ(guide_lower(shot("back")), "ﾒﾆｭ選択?") << "back at the menu";
  EXPECT_TRUE(changed_since(before).empty());
}

TEST_F(RateTable, MinusOneYearsEndsTheOption) {
  const TableCopy before;
  // Option 1: rate 4.2 and -1 years for stage 1; options 2-4 keep every value (Enter).
  std::string keys = "11{Shot rate}4.2{Enter}{Shot years}-1{Enter}{Shot next}";
  for (int k = 2; k <= 4; ++k) keys += "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
  keys += "{Shot done}.";
  const auto status = support::run_headless(ratetable::akinri, keys);
  EXPECT_FALSE(status.has_value());
  EXPECT_EQ(ritut[0][0][0], 4.2);
  EXPECT_EQ(ktrmt[0][0][0], -1);
  EXPECT_EQ(changed_since(before), std::vector<std::string>{"1/1/1"}) << "stages 2 and 3 of option 1 were not asked";
  // getreal's "入力: " stands where the question was written, on the lower guide row.
  for (const char* s : {"rate", "years", "next"}) EXPECT_EQ(guide_lower(shot(s)), "入力:") << "shot=" << s;
  // Underlines in the cursor colour: the rate field of option 1, then its years
  // field, then the rate field of option 2 (row 5).
  struct Mark {
    const char* shot;
    int x1, x2, y;
  };
  const Mark marks[] = {{"rate", 232, 288, 93}, {"years", 296, 312, 93}, {"next", 232, 288, 112}};
  for (const Mark& m : marks) {
    for (int x = m.x1; x <= m.x2; x += 8)
      EXPECT_EQ(support::colour_at(x, m.y, shot(m.shot)), 14) << "shot=" << m.shot << " x=" << x;
    EXPECT_EQ(support::colour_at(m.x1 - 1, m.y, shot(m.shot)), 0) << "shot=" << m.shot;
  }
  EXPECT_EQ(support::colour_at(240, 93, shot("next")), 0) << "the underline of option 1 is gone";
  EXPECT_EQ(cells(30, 4, 9, shot("done")), " 4.20% -1");
  EXPECT_EQ(cells(40, 4, 9, shot("done")), " 4.10%  5") << "fields not asked stay as drawn";
  EXPECT_EQ(cells(30, 5, 9, shot("done")), " 4.20%  5") << "an empty answer keeps the value shown";
}

TEST_F(RateTable, SingleStageCategoryAsksOneRateAndOneLength) {
  const TableCopy before;
  const auto status = support::run_headless(ratetable::akinri, "14{Shot r}3.5{Enter}{Shot y}{Enter}{Shot menu}.");
  EXPECT_FALSE(status.has_value());
  EXPECT_EQ(guide_lower(shot("menu")), "ﾒﾆｭ選択?") << "option 2 is absent: the editor has returned";
  EXPECT_EQ(ritut[0][0][3], 3.5);
  EXPECT_EQ(ktrmt[0][0][3], -1);
  EXPECT_EQ(changed_since(before), std::vector<std::string>{"4/1/1"});
  EXPECT_EQ(cells(30, 14, 9, shot("menu")), " 3.50% -1");
}

TEST_F(RateTable, OutOfRangeAnswersAreAskedAgain) {
  std::string keys = "12100{Enter}-1{Enter}99.99{Enter}11{Enter}-2{Enter}10.9{Enter}";
  keys += "{Enter}-0.5{Enter}";             // stage 2 of option 1: its rate kept, years -0.5 truncated to 0
  keys += "{Enter}{Enter}";                 // stage 3 of option 1: kept (0.00, 0)
  keys += "{Enter}{Enter}{Enter}{Enter}.";  // option 2: kept as it is (5, then -1 ends it)
  const auto status = support::run_headless(ratetable::akinri, keys);
  EXPECT_FALSE(status.has_value());
  struct Case {
    int s, k;
    double rate;
    int years;
  };
  const Case cases[] = {{0, 0, 99.99, 10}, {1, 0, 4.48, 0}, {2, 0, 0.0, 0}, {0, 1, 4.59, 5}, {1, 1, 4.59, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(ritut[c.s][c.k][1], c.rate) << "option=" << c.k + 1 << " stage=" << c.s + 1;
    EXPECT_EQ(ktrmt[c.s][c.k][1], c.years) << "option=" << c.k + 1 << " stage=" << c.s + 1;
  }
  EXPECT_EQ(cells(30, 9, 9), "99.99% 10");
  EXPECT_EQ(cells(40, 9, 9), " 4.48%  0");
}

TEST_F(RateTable, UpdateWritesTheTableFile) {
  PlanDir d;
  const auto status = support::run_headless(ratetable::akinri, "143.5{Enter}{Enter}2.");
  EXPECT_FALSE(status.has_value());
  const std::string file = d.read("ｷﾝﾘﾋｮｳ");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < file.size();) {
    const std::size_t end = file.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
    lines.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 96u);
  EXPECT_EQ(lines[0], " 4.10 5");
  EXPECT_EQ(lines[2], " 4.50 -1");
  EXPECT_EQ(lines[36], " 3.50 -1") << "category 4, option 1, stage 1 as edited";
  EXPECT_EQ(lines[95], " 0.00 0");
}

TEST_F(RateTable, MainMenuFourOpensTheTable) {
  support::TempDir dir;
  const auto result = support::run_loan("4{Shot table}.{Shot main}E", dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string table = support::read_bytes(dir / "table.txt");
  EXPECT_NE(table.find("金  利  表  更  新"), std::string::npos);
  EXPECT_NE(table.find("1: 利率変更"), std::string::npos);
  EXPECT_NE(table.find("    1          公    庫 1      4.10%  5  4.10%  5  4.50% -1"), std::string::npos)
      << "without the file the built-in defaults are in force\n"
      << table;
  const std::string main = support::read_bytes(dir / "main.txt");
  EXPECT_NE(main.find("4: 金利表更新"), std::string::npos) << "back at the main menu";
}

}  // namespace
