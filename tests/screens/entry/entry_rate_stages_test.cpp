// SPDX-License-Identifier: GPL-2.0-or-later
// Rate-stage entry: the rate menu from the rate table, table options and typed rates, every shape of the stages.
#include <string>

#include "entry_fixture.h"

namespace {

using entry_test::loan_keys;

class RateStages : public entry_test::EntryTest {};

TEST_F(RateStages, MenuListsTheOptionsOfTheCategory) {
  ASSERT_FALSE(run_table("1" + loan_keys('1', 3000, 2000, 20, '1', "1")));
  const char* const expected[] = {
      "［メニュ］",  "年利",      "1:  4.10% 5", "    4.10% 5", "    4.50%", "2:  4.20% 5",
      "    4.20% 5", "    4.70%", "3:  4.30% 5", "    4.30% 5", "    4.90%", "4:  5.50% 5",
      "    5.50% 5", "    6.00%", "A: その他",   ".: END",
  };
  for (int row = 0; row < 16; ++row) EXPECT_EQ(menu_row(row), expected[row]) << "row=" << row;
  EXPECT_EQ(menu_row(16), "");
  EXPECT_EQ(cursor_row(0), 13);
  for (int row = 13; row <= 15; ++row) EXPECT_EQ(cell(0, row), "          ") << "row=" << row;
}

TEST_F(RateStages, OptionsFollowTheTableAsItStands) {
  // 都市銀行: the first option removed, a second one of 5 % added.
  plan::ritut[0][0][3] = 0;
  plan::ritut[0][1][3] = 5.0;
  plan::ktrmt[0][1][3] = -1;
  // 社内融資: no option at all.
  for (int k = 0; k < plan::kOptions; ++k) plan::ritut[0][k][6] = 0;
  ASSERT_FALSE(run_table("1" + loan_keys('4', 3000, 2000, 20, '1') +
                         "{Shot city}2"
                         "2" +
                         loan_keys('7', 1000, 1000, 10, '1')));
  const auto& city = shot("city");
  EXPECT_EQ(menu_row(2, city), "2:  5.00%");
  EXPECT_EQ(menu_row(3, city), "A: その他");
  EXPECT_EQ(menu_row(4, city), ".: END");
  EXPECT_EQ(plan::ritu[0][0], 5.0) << "key 2 takes the second option";
  EXPECT_EQ(plan::ktrm[0][0], 20);
  EXPECT_EQ(menu_row(1), "年利");
  EXPECT_EQ(menu_row(2), "A: その他");
  EXPECT_EQ(menu_row(3), ".: END");
}

struct ShapeCase {
  const char* name;
  char category;
  int term;
  const char* step;   // key of the step menu, "" when not offered
  const char* rates;  // keys at the rate menu
  int ktrm[3];
  double ritu[3];
  const char* cells[3];
};

TEST_F(RateStages, EveryShapeOfTheStages) {
  const ShapeCase cases[] = {
      {"公庫 option 1, 25 years",
       '1',
       25,
       "1",
       "1",
       {10, 15, 0},
       {4.1, 4.5, 0},
       {"     4.10%", "     4.50%", "          "}},
      {"公庫 option 1, 25 years, ステップ",
       '1',
       25,
       "2",
       "1",
       {5, 5, 15},
       {4.1, 4.1, 4.5},
       {"     4.10%", "     4.10%", "     4.50%"}},
      {"公庫 option 1, 8 years", '1', 8, "", "1", {8, 0, 0}, {4.1, 0, 0}, {"     4.10%", "          ", "          "}},
      {"年金 option 1, 20 years",
       '2',
       20,
       "1",
       "1",
       {20, 0, 0},
       {4.48, 0, 0},
       {"     4.48%", "          ", "          "}},
      {"年金 option 1, 20 years, ゆとり",
       '2',
       20,
       "3",
       "1",
       {5, 15, 0},
       {4.48, 4.48, 0},
       {"     4.48%", "     4.48%", "          "}},
      {"住宅融資 option 1, 20 years",
       '6',
       20,
       "",
       "1",
       {5, 15, 0},
       {7.08, 7.44, 0},
       {"     7.08%", "     7.44%", "          "}},
      {"都市銀行 option 1, 20 years",
       '4',
       20,
       "",
       "1",
       {20, 0, 0},
       {4.8, 0, 0},
       {"     4.80%", "          ", "          "}},
      {"公庫 typed, 12 years, equal rates",
       '1',
       12,
       "",
       "A4{Enter}4{Enter}",
       {12, 0, 0},
       {4.0, 0, 0},
       {"     4.00%", "     4.00%", "          "}},  // the second answer stays in its cell
      {"公庫 typed, 30 years, ステップ",
       '1',
       30,
       "2",
       "A4{Enter}4.6{Enter}",
       {5, 5, 20},
       {4.0, 4.0, 4.6},
       {"     4.00%", "     4.00%", "     4.60%"}},
      {"公庫 typed, 30 years",
       '1',
       30,
       "1",
       "A4{Enter}4.6{Enter}",
       {10, 20, 0},
       {4.0, 4.6, 0},
       {"     4.00%", "     4.60%", "          "}},
      {"公庫 typed, 10 years: one rate",
       '1',
       10,
       "",
       "A3.5{Enter}",
       {10, 0, 0},
       {3.5, 0, 0},
       {"     3.50%", "          ", "          "}},
      {"年金 typed, 20 years, ゆとり",
       '2',
       20,
       "3",
       "A4.48{Enter}",
       {5, 15, 0},
       {4.48, 4.48, 0},
       {"     4.48%", "     4.48%", "          "}},
      {"財形 typed, 20 years, ステップ: one stage",
       '3',
       20,
       "2",
       "A4.2{Enter}",
       {20, 0, 0},
       {4.2, 0, 0},
       {"     4.20%", "          ", "          "}},
      {"都市銀行 typed, 100 asked again",
       '4',
       20,
       "",
       "A100{Enter}5.25{Enter}",
       {20, 0, 0},
       {5.25, 0, 0},
       {"     5.25%", "          ", "          "}},
  };
  for (const ShapeCase& c : cases) {
    SetUp();
    // Left-overs of an earlier entry are replaced in all three stages.
    for (int j = 0; j < 3; ++j) {
      plan::ktrm[j][0] = 7;
      plan::ritu[j][0] = 9.99;
    }
    const std::string keys = "1" + loan_keys(c.category, 3000, 2000, c.term, '1', c.step) + c.rates + ".";
    ASSERT_TRUE(run_table(keys)) << c.name;
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(plan::ktrm[j][0], c.ktrm[j]) << c.name << " stage " << j;
      EXPECT_DOUBLE_EQ(plan::ritu[j][0], c.ritu[j]) << c.name << " stage " << j;
    }
    // The cells as entry left them (before any redraw).
    for (int j = 0; j < 3; ++j) EXPECT_EQ(cell(0, 13 + j), c.cells[j]) << c.name << " row " << 13 + j;
    EXPECT_EQ(plan::iexist[0], 1) << c.name;
  }
}

// A table option takes only stages the schedule uses: a 0-year stage before a stage
// with years is skipped (the plan gets the stages that follow it), and a stage the
// term does not reach keeps no rate; the menu, the cells and the plan agree.
TEST_F(RateStages, AnOptionTakesOnlyTheStagesItUses) {
  struct Stage {
    double rate;
    int years;
  };
  struct Case {
    const char* name;
    Stage table[3];  // option 1 of 都市銀行
    int term;
    const char* menu[3];  // menu rows 2-4
    int ktrm[3];
    double ritu[3];
    const char* cells[3];
  };
  const Case cases[] = {
      {"0 years in the middle",
       {{4.8, 5}, {0, 0}, {9.99, -1}},
       35,
       {"1:  4.80% 5", "    9.99%", "A: その他"},
       {5, 30, 0},
       {4.8, 9.99, 0},
       {"     4.80%", "     9.99%", "          "}},
      {"0 years with a rate",
       {{4.8, 5}, {5.5, 0}, {9.99, -1}},
       35,
       {"1:  4.80% 5", "    9.99%", "A: その他"},
       {5, 30, 0},
       {4.8, 9.99, 0},
       {"     4.80%", "     9.99%", "          "}},
      {"0 years first",
       {{4.8, 0}, {9.99, -1}, {0, 0}},
       35,
       {"1:  9.99%", "A: その他", ".: END"},
       {35, 0, 0},
       {9.99, 0, 0},
       {"     9.99%", "          ", "          "}},
      {"0 years last",
       {{4.8, 5}, {9.99, 0}, {0, 0}},
       35,
       {"1:  4.80% 5", "A: その他", ".: END"},
       {5, 0, 0},
       {4.8, 0, 0},
       {"     4.80%", "          ", "          "}},
      {"a stage after the rest of the term",
       {{4.8, -1}, {9.99, 5}, {0, 0}},
       20,
       {"1:  4.80%", "A: その他", ".: END"},
       {20, 0, 0},
       {4.8, 0, 0},
       {"     4.80%", "          ", "          "}},
      {"a term shorter than the first stage",
       {{7.08, 5}, {7.44, -1}, {0, 0}},
       3,
       {"1:  7.08% 5", "    7.44%", "A: その他"},
       {5, -2, 0},
       {7.08, 0, 0},
       {"     7.08%", "          ", "          "}},
  };
  for (const Case& c : cases) {
    SetUp();
    for (int j = 0; j < 3; ++j) {
      plan::ritut[j][0][3] = c.table[j].rate;
      plan::ktrmt[j][0][3] = static_cast<std::int16_t>(c.table[j].years);
    }
    ASSERT_TRUE(run_table("1" + loan_keys('4', 3000, 3000, c.term, '1') + "{Shot menu}1.")) << c.name;
    for (int row = 2; row <= 4; ++row)
      EXPECT_EQ(menu_row(row, shot("menu")), c.menu[row - 2]) << c.name << " row " << row;
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(plan::ktrm[j][0], c.ktrm[j]) << c.name << " stage " << j;
      EXPECT_DOUBLE_EQ(plan::ritu[j][0], c.ritu[j]) << c.name << " stage " << j;
      EXPECT_EQ(cell(0, 13 + j), c.cells[j]) << c.name << " row " << 13 + j;
    }
  }
}

// A typed rate is held as the plan file holds it (six decimals), so the figures shown are
// those of the plan saved and loaded; one that six decimals make 0 is no rate.
TEST_F(RateStages, ATypedRateIsHeldAsThePlanFileHoldsIt) {
  struct Case {
    const char* keys;
    double rate;
  };
  const Case cases[] = {
      {"A99.9999999{Enter}", 100},     {"A4.1234567{Enter}", 4.123457},
      {"A2.0000004{Enter}", 2},        {"A0.0000001{Enter}{Shot again}5{Enter}", 5},
      {"A0.0000006{Enter}", 0.000001},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_TRUE(run_table("1" + loan_keys('4', 3000, 3000, 35, '1') + c.keys + ".")) << c.keys;
    EXPECT_EQ(plan::ritu[0][0], c.rate) << c.keys;
    EXPECT_EQ(entry::r1, c.rate) << c.keys << ": an empty answer repeats the rate as held";
    const double shown = engine::sm[0];
    plan::ni = 0;
    engine::ntabl();
    engine::calc_slot();
    EXPECT_EQ(engine::sm[0], shown) << c.keys;
    if (std::string_view(c.keys).find("again") != std::string_view::npos) {
      EXPECT_EQ(cursor_row(0, shot("again")), 13) << c.keys << ": asked again";
    }
  }
}

TEST_F(RateStages, ARateOfTheTableIsHeldAsThePlanFileHoldsIt) {
  plan::ritut[0][0][3] = 4.87654321;  // the table file takes any decimals
  ASSERT_TRUE(run_table("1" + loan_keys('4', 3000, 3000, 35, '1') + "1."));
  EXPECT_EQ(plan::ritu[0][0], 4.876543);
}

TEST_F(RateStages, SecondTypedRateIsAskedAgainWhenNotAboveZero) {
  ASSERT_TRUE(run_table("1" + loan_keys('1', 3000, 2000, 30, '1', "2") + "A4{Enter}0{Enter}{Shot again}4.6{Enter}."));
  EXPECT_EQ(cursor_row(0, shot("again")), 14);
  EXPECT_EQ(menu_row(24, shot("again")), "入力:") << "the line is typed at the foot of the guide";
  EXPECT_DOUBLE_EQ(plan::ritu[2][0], 4.6);
}

// The "年利? " prompts keep their own last typed rate: an empty answer repeats it,
// or, before any rate was typed, takes the slot's first rate.
TEST_F(RateStages, EmptyAnswerRepeatsTheRateLastTyped) {
  struct Case {
    const char* name;
    double slot_rate;    // the slot's first rate before the entry
    std::string before;  // keys of an earlier loan in slot 2
    const char* answer;
    double rate;
    const char* cell;
  };
  const Case cases[] = {
      {"nothing typed yet: the slot's rate", 4.8, "", "A{Enter}", 4.8, "     4.80%"},
      {"zero typed: the slot's rate", 4.8, "", "A0{Enter}", 4.8, "     4.80%"},
      {"negative typed: the slot's rate", 4.8, "", "A-2{Enter}", 4.8, "     4.80%"},
      {"after a graduated loan: the rate typed for it", 0,
       "2" + loan_keys('4', 2000, 2000, 35, '3') +
           "A5.5{Enter}"
           "1",
       "A{Enter}", 5.5, "     5.50%"},
      {"not above zero, no rate of its own: asked again", 0, "", "A0{Enter}abc{Enter}5{Enter}", 5, "     5.00%"},
  };
  for (const Case& c : cases) {
    SetUp();
    plan::ritu[0][0] = c.slot_rate;
    ASSERT_TRUE(run_table(c.before + "1" + loan_keys('4', 3000, 2000, 20, '1') + c.answer + ".")) << c.name;
    EXPECT_DOUBLE_EQ(plan::ritu[0][0], c.rate) << c.name;
    EXPECT_EQ(cell(0, 13), c.cell) << c.name;
  }
}

TEST_F(RateStages, EndLeavesTheStagesAndBlanksTheCells) {
  plan::ktrm[0][0] = 10;
  plan::ktrm[1][0] = 10;
  plan::ritu[0][0] = 4.1;
  plan::ritu[1][0] = 4.5;
  ASSERT_FALSE(run_table("1" + loan_keys('1', 3000, 2000, 20, '1', "1") + "."));
  EXPECT_EQ(menu_row(1), "返済方法") << "back at the method";
  EXPECT_EQ(plan::ktrm[0][0], 10);
  EXPECT_EQ(plan::ktrm[1][0], 10);
  EXPECT_DOUBLE_EQ(plan::ritu[0][0], 4.1);
  EXPECT_DOUBLE_EQ(plan::ritu[1][0], 4.5);
  for (int row = 13; row <= 15; ++row) EXPECT_EQ(cell(0, row), "          ") << "row=" << row;
}

}  // namespace
