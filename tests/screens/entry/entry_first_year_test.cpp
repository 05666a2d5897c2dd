// SPDX-License-Identifier: GPL-2.0-or-later
// The first-year payment menu of a graduated loan on the lender table.
#include <cstdio>
#include <string>

#include "entry_fixture.h"

namespace {

using entry_test::loan_keys;

class FirstYear : public entry_test::EntryTest {};

// 都市銀行, 2,000万 all monthly, 35 years, 元利逓増, typed rate 5.5 %: the menu of 初年度返済額.
const std::string kGraduated = "1" + loan_keys('4', 2000, 2000, 35, '3') + "A5.5{Enter}";

TEST_F(FirstYear, MenuOffersTheInterestOnlyAndTheLevelPayment) {
  ASSERT_FALSE(run_table(kGraduated));
  const char* const expected[] = {"［メニュ］", "初年度返済額", "1:  91,666円", "2: 107,403円", "A: その他", ".: END"};
  for (int row = 0; row < 6; ++row) EXPECT_EQ(menu_row(row), expected[row]) << "row=" << row;
  EXPECT_EQ(cursor_row(0), 11);
}

TEST_F(FirstYear, ChoiceSetsTheFirstPaymentAndTheLoanIsCalculated) {
  struct Case {
    const char* keys;
    double s0;
    double growth;        // percent a year
    const char* monthly;  // row 17
    const char* shown;    // row 11
  };
  const Case cases[] = {
      {"1", 91666, 1.30, "    91,666", "     1.30%"},
      {"2", 107403, 0, "   107,403", "     0.00%"},
      {"A91666{Enter}", 91666, 1.30, "    91,666", "     1.30%"},              // exactly L
      {"a107403{Enter}", 107403, 0, "   107,403", "     0.00%"},               // exactly U; "a" chooses "A"
      {"A91665{Enter}91666{Enter}", 91666, 1.30, "    91,666", "     1.30%"},  // L - 1 is refused
      {"A107404{Enter}107403{Enter}", 107403, 0, "   107,403", "     0.00%"},  // U + 1 is refused
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_TRUE(run_table(kGraduated + c.keys + ".")) << "case=" << c.keys;
    EXPECT_EQ(engine::s0, c.s0) << "case=" << c.keys;
    EXPECT_EQ(plan::iexist[0], 1) << "case=" << c.keys;
    EXPECT_NEAR(engine::pr[0] * 100, c.growth, 0.005) << "case=" << c.keys;
    EXPECT_EQ(cell(0, 11), c.shown) << "case=" << c.keys << " (a rate that rounds to zero never shows -0.00)";
    EXPECT_EQ(cell(0, 17), c.monthly) << "case=" << c.keys;
  }
  // Interest only in the first year: 91,666 a month, 1,099,992 in the year.
  SetUp();
  ASSERT_TRUE(run_table(kGraduated + "1."));
  EXPECT_EQ(cell(0, 19), " 1,099,992");
  EXPECT_DOUBLE_EQ(plan::dinc, 1.0);
}

TEST_F(FirstYear, AmountOutsideTheRangeIsAskedAgain) {
  for (const char* keys : {"A91665{Enter}", "A107404{Enter}", "A{Enter}"}) {
    SetUp();
    ASSERT_FALSE(run_table(kGraduated + keys)) << "keys=" << keys;
    EXPECT_EQ(menu_row(24), "入力:") << "keys=" << keys;
    EXPECT_EQ(cursor_row(0), 11) << "keys=" << keys;
    EXPECT_EQ(plan::iexist[0], 0) << "keys=" << keys;
  }
}

TEST_F(FirstYear, EndReturnsToTheRateStagesWithoutACalculation) {
  ASSERT_FALSE(run_table(kGraduated + "."));
  EXPECT_EQ(menu_row(1), "年利");
  EXPECT_EQ(cursor_row(0), 13);
  EXPECT_EQ(plan::iexist[0], 0);
  for (int row = 17; row <= 19; ++row) EXPECT_EQ(cell(0, row), "          ") << "row=" << row;
  EXPECT_EQ(cells(24, 21, 12), "");
}

// Large amounts keep every digit: without separators in the 7 characters, and from
// 10,000,000 yen in the menu column's spare eighth; "*"s only when even that is too few.
TEST_F(FirstYear, LargeAmountsKeepEveryDigit) {
  struct Case {
    int amount;  // 万, all monthly, 35 years
    const char* rate;
    const char* interest_only;
    const char* level;
  };
  const Case cases[] = {
      // 2,000,000,000 yen at 5.5 %: the first month's interest is 9,166,666.
      {200000, "5.5", "1: 9166666円", "2: 10740325円"},
      {999999, "5.5", "1: 45833287円", "2: 53701574円"},
      {999999, "99", "1: *******円", "2: *******円"},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_FALSE(run_table("1" + loan_keys('4', c.amount, c.amount, 35, '3') + "A" + c.rate + "{Enter}"));
    EXPECT_EQ(menu_row(2), c.interest_only) << "amount=" << c.amount << " rate=" << c.rate;
    EXPECT_EQ(menu_row(3), c.level) << "amount=" << c.amount << " rate=" << c.rate;
  }
}

// Without a monthly part the first month's interest is 0 and so is the only
// admissible payment: there is nothing to choose and the loan is calculated.
TEST_F(FirstYear, NoMonthlyPartNeedsNoChoice) {
  ASSERT_TRUE(run_table("1" + loan_keys('4', 2000, 0, 20, '3') +
                        "A5.5{Enter}"
                        "."));
  EXPECT_EQ(plan::iexist[0], 1);
  EXPECT_EQ(engine::s0, 0);
  EXPECT_EQ(cell(0, 17), "         0");
  EXPECT_EQ(cell(0, 18), engine::intchrcom(engine::sb[0], 10));
  EXPECT_GT(engine::sb[0], 0);
}

}  // namespace
