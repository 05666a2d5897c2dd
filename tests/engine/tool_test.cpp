// SPDX-License-Identifier: GPL-2.0-or-later
// The borrowable amount, the burden ratio and method names.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/borrowable.h"
#include "engine/plan_summary.h"

namespace {

// Hand-worked: the level instalment of 1 万 over n months at r a month is
// 10,000 r (1+r)^n / ((1+r)^n - 1) yen; the limit over 12 times that, in whole 万.
TEST(Borrowable, LargestLoanWithinTheLimit) {
  struct Case {
    const char* name;
    engine::BorrowableQuery q;
    int64_t limit, man;
    double monthly, bonus;
  };
  const Case cases[] = {
      // 1,750,000 a year; 38.485 yen a month per 万 at 0.25 % over 420 months:
      // 3,789 万 pay 145,819 (1,749,828 a year), 3,790 万 would pay 145,857.
      {"500万, 35 %, 3 %, 35 years", {5'000'000, 350'000, 3, 35, 0}, 1'750'000, 3789, 145'819, 0},
      // Rate 0: 1,000,000 a year, 83,333 a month at most: 35,000,000 / 420 = 83,333.
      {"400万, 25 %, 0 %, 35 years", {4'000'000, 250'000, 0, 35, 0}, 1'000'000, 3500, 83'333, 0},
      // 888.49 yen a month per 万 at 1 % over 12 months: 93 万 pay 82,629 (991,548 a
      // year), 94 万 would pay 83,517 (1,002,204).
      {"100万, 100 %, 12 %, 1 year", {1'000'000, 1'000'000, 12, 1, 0}, 1'000'000, 93, 82'629, 0},
      // 20 % on bonus instalments: 3,786 万 = 30,288,000 monthly + 7,572,000 bonus at
      // 1.5 % a half-year over 70: 116,563 and 175,461, 1,749,678 a year.
      {"bonus share 20 %", {5'000'000, 350'000, 3, 35, 200'000}, 1'750'000, 3786, 116'563, 175'461},
      // Everything on bonus instalments: 231.72 yen a half-year per 万, 463.44 a year.
      {"bonus share 100 %", {5'000'000, 350'000, 3, 35, 1'000'000}, 1'750'000, 3776, 0, 874'988},
      // Not even 1 万 fits in 100 yen a year.
      {"nothing fits", {10'000, 10'000, 3, 35, 0}, 100, 0, 0, 0},
      // Income to four decimals of 万: 123.4567 万 x 33.3333 % = 411,521.9 -> 411,521;
      // 710 万 pay 34,260 (411,120 a year), 711 万 would pay 34,308 (411,696).
      {"decimals", {1'234'567, 333'333, 1.5, 20, 0}, 411'521, 710, 34'260, 0},
  };
  for (const Case& c : cases) {
    const engine::Borrowable b = engine::borrowable(c.q);
    EXPECT_EQ(b.annual_limit, c.limit) << c.name;
    EXPECT_EQ(b.amount_man, c.man) << c.name;
    EXPECT_EQ(b.monthly_instalment, c.monthly) << c.name;
    EXPECT_EQ(b.bonus_instalment, c.bonus) << c.name;
    EXPECT_LE(12 * b.monthly_instalment + 2 * b.bonus_instalment, static_cast<double>(b.annual_limit)) << c.name;
  }
}

TEST(Summary, BurdenRatioRoundsToTheNearestHundredth) {
  struct Case {
    int64_t total, income;
    const char* want;
  };
  const Case cases[] = {
      {1'102'260, 6'000'000, "18.37"},  // 18.371
      {1'066'180, 5'000'000, "21.32"},  // 21.3236
      {1, 20'000, "0.01"},              // 0.005: halves go up
      {3, 20'000, "0.02"},              // 0.015
      {1, 20'001, "0.00"},              // just below half
      {-1, 20'000, "-0.01"},            // halves away from zero
      {0, 1, "0.00"},
      {6'000'000, 6'000'000, "100.00"},
      {12'345'678, 1'000'000, "1234.57"},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::burden_pct(c.total, c.income), c.want) << c.total << "/" << c.income;
}

TEST(Summary, MethodNames) {
  EXPECT_EQ(engine::method_name(1, 1), "level");
  EXPECT_EQ(engine::method_name(1, 2), "level_step");
  EXPECT_EQ(engine::method_name(1, 3), "level_yutori");
  EXPECT_EQ(engine::method_name(2, 1), "equal_principal");
  EXPECT_EQ(engine::method_name(3, 1), "graduated");
}

}  // namespace
