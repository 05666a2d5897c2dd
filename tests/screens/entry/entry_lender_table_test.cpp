// SPDX-License-Identifier: GPL-2.0-or-later
// The lender table: fixed texts, the cells of slots in use, one loan entered step by step with its back-steps.
#include <string>

#include "entry_fixture.h"
#include "platform/encoding.h"
#include "platform/graphics.h"

namespace {

using entry_test::col_of;
using entry_test::loan_keys;

class LenderTable : public entry_test::EntryTest {};

TEST_F(LenderTable, FixedTextsAndCommandMenu) {
  ASSERT_FALSE(run_table(""));
  struct Case {
    int col, row;
    const char* text;
  };
  const Case cases[] = {
      {14, 1, "ホミナ.ケトラ　計算の デ-タ  入力"},
      {19, 4, "１"},
      {29, 4, "２"},
      {39, 4, "３"},
      {49, 4, "４"},
      {59, 4, "５"},
      {2, 5, "融　資　先"},
      {2, 6, "融　資　額"},
      {4, 7, "毎月償還"},
      {4, 8, "ボ－ナス"},
      {2, 9, "返済期間"},
      {2, 10, "返済方式"},
      {2, 13, "金　利 (1)"},
      {2, 14, "       (2)"},
      {2, 15, "       (3)"},
      {2, 17, "毎月償還額"},
      {2, 18, "ボ－ナス額"},
      {2, 19, "年間返済計"},
      {2, 21, "総合計"},
      {10, 21, "毎月償還額"},
      {10, 22, "ボ－ナス額"},
      {10, 23, "年間返済計"},
      {52, 22, "C/R ｽｷｯﾌﾟ"},
      {52, 23, " .  ｷｬﾝｾﾙ"},
      {67, 0, "［メニュ］"},
      {67, 1, "処理番号"},
      {67, 2, "1: 融資先 １"},
      {67, 6, "5: 融資先 ５"},
      {67, 7, "C: クリア"},
      {67, 8, "S: デ－タ保存"},
      {67, 9, "L: デ－タ読込"},
      {67, 10, "D: ﾌｧｲﾙ削除"},
      {67, 11, "H: ﾊｰﾄﾞｺﾋﾟｰ"},
      {67, 12, ".: END"},
  };
  for (const Case& c : cases) {
    const int cols = platform::display_columns(c.text);
    EXPECT_EQ(platform::screen_cells(c.col, c.row, cols, 1), entry_test::as_read(c.text))
        << "case=" << c.col << "," << c.row;
    if (c.col < 60) {
      EXPECT_EQ(support::cell_colour(c.col + (c.text[0] == ' ' ? 7 : 0), c.row), 15) << c.text;
    }
  }
  EXPECT_EQ(support::colour_at(0, 0), 7) << "the screen frame";
  EXPECT_EQ(support::colour_at(0, 300), 7);
  EXPECT_EQ(cells(14, 5, 50), "") << "an empty plan shows no cells";
  EXPECT_EQ(cells(24, 21, 12), "");
}

// A slot in use, drawn by the table redraw: every cell in its form and place.
TEST_F(LenderTable, CellsOfASlotInUse) {
  const int i = 4;
  plan::iexist[i] = 1;
  plan::nam[i] = 8;  // その他
  plan::rentl[i] = 123456;
  plan::rentm[i] = 100000;
  plan::rentb[i] = 23456;
  plan::kterm[i] = 35;
  plan::mthod1[i] = 3;
  plan::mthod2[i] = 1;
  plan::ritu[0][i] = 5.5;
  plan::ritu[1][i] = 0;  // an empty stage between: the rates are packed
  plan::ritu[2][i] = 6.25;
  engine::pr[i] = 0.012979;
  engine::sm[i] = 91666;
  engine::sb[i] = 1234567;
  engine::ht[i] = 1099992;
  support::run_headless(
      [] {
        entry::hdr1();
        entry::hyoprt();
      },
      "");
  struct Case {
    int row;
    const char* text;
  };
  const Case cases[] = {
      {5, "  その他  "},  {6, " 123,456万"},  {7, " 100,000万"},  {8, "  23,456万"},  {9, "      35年"},
      {10, "  元利逓増"}, {11, "     1.30%"}, {13, "     5.50%"}, {14, "     6.25%"}, {15, "          "},
      {17, "    91,666"}, {18, " 1,234,567"}, {19, " 1,099,992"},
  };
  for (const Case& c : cases) EXPECT_EQ(cell(i, c.row), c.text) << "row=" << c.row;
  // The plan totals under slot 1's column, width 12.
  EXPECT_EQ(platform::screen_cells(24, 21, 12, 1), "      91,666");
  EXPECT_EQ(platform::screen_cells(24, 22, 12, 1), "   1,234,567");
  EXPECT_EQ(platform::screen_cells(24, 23, 12, 1), "   1,099,992");
  EXPECT_EQ(engine::tht, 1099992);
  EXPECT_EQ(cells(14, 6, 40), "") << "slots not in use get no cells";
}

TEST_F(LenderTable, SlotNotInUseGetsNoCellsWhateverItHolds) {
  plan::nam[0] = 1;
  plan::rentl[0] = 3000;
  plan::kterm[0] = 20;
  engine::sm[0] = 5000;
  engine::ht[0] = 60000;
  support::run_headless(
      [] {
        entry::hdr1();
        entry::hyoprt();
      },
      "");
  for (int row = 5; row <= 19; ++row) EXPECT_EQ(cell(0, row), "          ") << "row=" << row;
  EXPECT_EQ(cells(24, 21, 12), "") << "no totals without a slot in use";
}

TEST_F(LenderTable, NewLoanInAnEmptyPlanShowsItsFiguresAndTheTotals) {
  // 公庫, 2,000万 all monthly, 35 years, 元利均等 with ステップ, typed rates 3 % then 4 %.
  const std::string keys = "1" + loan_keys('1', 2000, 2000, 35, '1', "2") + "A3{Enter}4{Enter}.";
  ASSERT_TRUE(run_table(keys));
  EXPECT_EQ(plan::iexist[0], 1);
  struct Case {
    int row;
    const char* text;
  };
  const Case cases[] = {
      {5, "  公    庫"},  {6, "   2,000万"},  {7, "   2,000万"},  {8, "       0万"},
      {9, "      35年"},  {10, "  元利均等"}, {11, "  ステップ"}, {13, "     3.00%"},
      {14, "     3.00%"}, {15, "     4.00%"}, {17, "    64,395"},  // the first instalment of a 50-year loan at 3 %
      {18, "         0"},
  };
  for (const Case& c : cases) EXPECT_EQ(cell(0, c.row), c.text) << "row=" << c.row;
  EXPECT_EQ(cell(0, 19), engine::intchrcom(engine::ht[0], 10));
  EXPECT_EQ(engine::sm[0], 64395);
  // The totals are the loan's own figures.
  EXPECT_EQ(platform::screen_cells(24, 21, 12, 1), "      64,395");
  EXPECT_EQ(platform::screen_cells(24, 22, 12, 1), "           0");
  EXPECT_EQ(platform::screen_cells(24, 23, 12, 1), engine::intchrcom(engine::ht[0], 12));
  EXPECT_EQ(support::cell_colour(19, 4), 15) << "the numeral is back in the text colour";
}

TEST_F(LenderTable, SlotNumeralAndFieldCursorWhileASlotIsEntered) {
  ASSERT_FALSE(run_table("3{Shot category}4{Shot amount}3000{Enter}{Shot monthly}"));
  EXPECT_EQ(support::cell_colour(39, 4, shot("category")), 2) << "numeral of the slot entered, colour gcr";
  EXPECT_EQ(support::cell_colour(19, 4, shot("category")), 15);
  struct Case {
    const char* shot;
    int row;
    const char* upper;
    const char* lower;
  };
  const Case cases[] = {
      {"category", 5, "融資先名", ""},
      {"amount", 6, "融資額", "金額?"},
      {"monthly", 7, "毎月償還", "金額?"},
  };
  for (const Case& c : cases) {
    const auto& s = shot(c.shot);
    EXPECT_EQ(cursor_row(2, s), c.row) << "shot=" << c.shot;
    EXPECT_EQ(cursor_row(0, s), -1) << "shot=" << c.shot;
    if (c.lower[0] != '\0') {
      EXPECT_EQ(menu_row(23, s), c.upper) << "shot=" << c.shot;
      EXPECT_EQ(menu_row(24, s), c.lower) << "shot=" << c.shot;
    } else {
      EXPECT_EQ(menu_row(1, s), c.upper) << "shot=" << c.shot;
    }
  }
  EXPECT_EQ(cell(2, 5, shot("amount")), "  都市銀行");
  EXPECT_EQ(cell(2, 6, shot("monthly")), "   3,000万");
}

TEST_F(LenderTable, BackStepsOfTheEntry) {
  struct Case {
    const char* name;
    std::string keys;        // typed after "1" (slot 1)
    int row;                 // field waiting when the keys run out
    const char* menu_title;  // row 1 of the menu column for a choice field, else nullptr
  };
  const Case cases[] = {
      {"term back to monthly",
       "1"
       "3000{Enter}"
       "2000{Enter}"
       ".",
       7, nullptr},
      {"monthly Enter keeps it",
       "1"
       "3000{Enter}"
       "2000{Enter}"
       ".{Enter}",
       9, nullptr},
      {"monthly back to amount",
       "1"
       "3000{Enter}"
       ".",
       6, nullptr},
      {"amount back to category",
       "1"
       ".",
       5, "融資先名"},
      {"method back to term", loan_keys('1', 3000, 2000, 10, '.'), 9, nullptr},
      {"step menu back to term", loan_keys('1', 3000, 2000, 20, '1', "."), 9, nullptr},
      {"rates back to method", loan_keys('4', 3000, 2000, 20, '1') + ".", 10, "返済方法"},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_FALSE(run_table("1" + c.keys)) << c.name;
    EXPECT_EQ(cursor_row(0), c.row) << c.name;
    if (c.menu_title != nullptr) {
      EXPECT_EQ(menu_row(1), c.menu_title) << c.name;
    }
    EXPECT_EQ(plan::iexist[0], 0) << c.name;
  }
  // The monthly part starts again from its current value and Enter accepts it.
  SetUp();
  ASSERT_FALSE(
      run_table("11"
                "3000{Enter}"
                "2000{Enter}"
                ".{Enter}"));
  EXPECT_EQ(plan::rentm[0], 2000);
  EXPECT_EQ(cell(0, 7), "   2,000万");
  EXPECT_EQ(cell(0, 8), "   1,000万");
  EXPECT_EQ(menu_row(23), "返済期間");
}

TEST_F(LenderTable, BackingOutOfTheCategoryEndsTheEntry) {
  ASSERT_TRUE(run_table("2.{Shot menu}."));
  EXPECT_EQ(menu_row(1, shot("menu")), "処理番号") << "back at the command menu";
  EXPECT_EQ(support::cell_colour(29, 4, shot("menu")), 15);
  EXPECT_EQ(plan::iexist[1], 0);
}

TEST_F(LenderTable, TypedValuesStayInThePlanAfterBackingOut) {
  // 都市銀行, 3,000万, then "." at the monthly part and "." back to the command menu.
  ASSERT_TRUE(
      run_table("1"
                "4"
                "3000{Enter}"
                "5"
                "...."));
  EXPECT_EQ(plan::nam[0], 4);
  EXPECT_EQ(plan::rentl[0], 3000);
  EXPECT_EQ(plan::rentm[0], 5) << "the digit typed before \".\" stays";
  EXPECT_EQ(plan::iexist[0], 0);
  // Entered again, the fields offer those values.
  SetUp();
  plan::nam[0] = 4;
  plan::rentl[0] = 3000;
  ASSERT_FALSE(run_table("1{Shot category}4{Shot amount}"));
  EXPECT_EQ(cell(0, 5, shot("category")), "  都市銀行");
  EXPECT_EQ(cell(0, 6, shot("amount")), "   3,000万");
}

TEST_F(LenderTable, BonusPartIsTheRestOfTheLoan) {
  struct Case {
    int amount, monthly;
    double bonus;
    const char* text;
  };
  const Case cases[] = {
      {1000, 1500, -500, "    -500万"},  // more than the loan on the monthly part
      {1000, 1000, 0, "       0万"},
      {1000, 0, 1000, "   1,000万"},
  };
  for (const Case& c : cases) {
    SetUp();
    const std::string keys =
        "1"
        "4" +
        std::to_string(c.amount) + "{Enter}" + std::to_string(c.monthly) + "{Enter}";
    ASSERT_FALSE(run_table(keys));
    EXPECT_EQ(plan::rentb[0], c.bonus) << "monthly=" << c.monthly;
    EXPECT_EQ(cell(0, 8), c.text) << "monthly=" << c.monthly;
  }
}

TEST_F(LenderTable, NegativeBonusPartIsUsedUnchanged) {
  ASSERT_TRUE(run_table("1" + loan_keys('4', 1000, 1500, 20, '1') + "1."));
  EXPECT_EQ(plan::iexist[0], 1);
  EXPECT_EQ(cell(0, 8), "    -500万");
  EXPECT_LT(engine::sb[0], 0) << "a negative bonus part gives a negative bonus instalment";
  EXPECT_EQ(cell(0, 18), engine::intchrcom(engine::sb[0], 10));
}

TEST_F(LenderTable, StepOptionsAreOfferedOnlyForPublicLoansWithLevelInstalmentsOverFifteenYears) {
  struct Case {
    char category;
    int term;
    char method;
    bool offered;
  };
  const Case cases[] = {
      {'1', 16, '1', true}, {'1', 15, '1', false}, {'1', 16, '2', false}, {'1', 16, '3', false},
      {'2', 20, '1', true}, {'3', 35, '1', true},  {'4', 16, '1', false}, {'6', 20, '1', false},
  };
  for (const Case& c : cases) {
    SetUp();
    plan::mthod2[0] = 3;  // left over from an earlier entry
    ASSERT_FALSE(run_table("1" + loan_keys(c.category, 3000, 2000, c.term, c.method)));
    const std::string where =
        std::string("category=") + c.category + " term=" + std::to_string(c.term) + " method=" + c.method;
    EXPECT_EQ(menu_row(1), c.offered ? "ステップ償還" : "年利") << where;
    EXPECT_EQ(cursor_row(0), c.offered ? 11 : 13) << where;
    EXPECT_EQ(plan::mthod2[0], 1) << "a new method resets the step option; " << where;
  }
}

TEST_F(LenderTable, StepOptionCellKeepsItsTextUntilARedraw) {
  // ゆとり chosen, then "." back to the term and a method without step options.
  ASSERT_FALSE(run_table("1" + loan_keys('1', 3000, 2000, 20, '1', "3") +
                         "."
                         "."
                         "{Enter}"
                         "2"));
  EXPECT_EQ(plan::mthod2[0], 1);
  EXPECT_EQ(cell(0, 11), "  ゆとり  ");
  EXPECT_EQ(cell(0, 10), "  元本均等");
}

TEST_F(LenderTable, ShorterCategoryNameLeavesNothingOfTheLongerOne) {
  ASSERT_FALSE(
      run_table("1"
                "4"
                "."
                "8"));
  EXPECT_EQ(cell(0, 5), "  その他  ");
}

TEST_F(LenderTable, ClearDropsTheSlotAndItsShareOfTheTotals) {
  const std::string first = "1" + loan_keys('4', 3000, 2000, 20, '1') + "1";
  const std::string second = "2" + loan_keys('7', 1000, 1000, 10, '2') + "1";
  ASSERT_TRUE(run_table(first + second +
                        "{Shot both}"
                        "C1"
                        "."));
  EXPECT_EQ(plan::iexist[0], 0);
  EXPECT_EQ(plan::iexist[1], 1);
  for (int row = 5; row <= 19; ++row) EXPECT_EQ(cell(0, row), "          ") << "row=" << row;
  EXPECT_EQ(cell(1, 5), "  社内融資");
  EXPECT_EQ(platform::screen_cells(24, 21, 12, 1), engine::intchrcom(engine::sm[1], 12));
  EXPECT_EQ(platform::screen_cells(24, 23, 12, 1), engine::intchrcom(engine::ht[1], 12));
  EXPECT_EQ(platform::screen_cells(24, 23, 12, 1, shot("both")), engine::intchrcom(engine::ht[0] + engine::ht[1], 12));
}

// The five slots' cells touch: every first-year figure keeps a blank before it, as the
// calculation writes it and as the table is redrawn.
TEST_F(LenderTable, FirstYearFiguresOfNeighbouringSlotsStandApart) {
  // One year at 1 %, all on bonus instalments: 999,999万 twice, 2,000万, 100万; the fifth all monthly.
  std::string keys;
  const int bonus_only[] = {999999, 999999, 2000, 100};
  for (int i = 0; i < 4; ++i) keys += std::to_string(i + 1) + loan_keys('8', bonus_only[i], 0, 1, '1') + "A1{Enter}";
  keys += "5" + loan_keys('8', 999999, 999999, 1, '1') + "A1{Enter}";
  ASSERT_TRUE(run_table(keys + "{Shot entered}"
                               "C{Enter}"
                               "{Shot redrawn}"
                               "."));
  struct Case {
    int slot, row;
    const char* text;
  };
  const Case cases[] = {
      {0, 17, "         0"}, {0, 18, " *********"}, {0, 19, " *********"}, {1, 18, " *********"},
      {1, 19, " *********"}, {2, 18, "  10075062"}, {2, 19, "  20150124"}, {3, 18, "   503,753"},
      {3, 19, " 1,007,506"}, {4, 17, " 837853277"}, {4, 18, "         0"}, {4, 19, " *********"},
  };
  for (const char* name : {"entered", "redrawn"}) {
    for (const Case& c : cases) {
      EXPECT_EQ(cell(c.slot, c.row, shot(name)), c.text) << name << " slot=" << c.slot << " row=" << c.row;
    }
  }
  EXPECT_EQ(engine::sb[0], 5037526134.0) << "the figure behind the stars";
}

TEST_F(LenderTable, HardCopyLeavesTheCommandMenuWaiting) {
  ASSERT_TRUE(run_table("1" + loan_keys('4', 3000, 2000, 20, '1') +
                        "1"
                        "h"
                        "y"
                        "{Shot after}"
                        "."));
  const std::string bytes = support::printer_bytes();
  EXPECT_EQ(bytes.substr(0, 3), "\x1b\x33\x0c") << "the copy went to the printer";
  EXPECT_EQ(menu_row(1, shot("after")), "処理番号");
  EXPECT_EQ(cell(0, 5, shot("after")), "  都市銀行") << "the table stays";
}

TEST_F(LenderTable, ReturningToTheScreenRedrawsThePlan) {
  ASSERT_TRUE(run_table("1" + loan_keys('4', 3000, 2000, 20, '1') + "1."));
  const double ht = engine::ht[0];
  platform::gfx::clear_device();
  ASSERT_TRUE(run_table("."));
  EXPECT_EQ(cell(0, 5), "  都市銀行");
  EXPECT_EQ(cell(0, 13), "     4.80%");
  EXPECT_EQ(cell(0, 19), engine::intchrcom(ht, 10));
}

}  // namespace
