// SPDX-License-Identifier: GPL-2.0-or-later
// Graduated loans and rate 0: the growth-rate solver always ends, and finds the rate whenever one exists.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/schedule.h"
#include "plan/plan.h"
#include "support/plan_fixture.h"

namespace {

using calc_test::CalcTest;
using calc_test::compute;
using calc_test::Loan;
using calc_test::put;

int marks = 0;

double first_month_instalment_of(int16_t i, int16_t y) {
  plan::ni = i;
  plan::ns = y;
  engine::expand_year();
  return engine::asi[1];
}

void count_mark(int16_t) { ++marks; }

enum Choice { kInterest, kLevel };

void graduated(int16_t i, const Loan& l, Choice c) {
  put(i, l);
  engine::ntabl();
  const engine::FirstYearRange r = engine::first_year_range(i);
  engine::set_first_year(c == kInterest ? engine::first_year_interest(r) : engine::first_year_level(r));
  engine::calc_slot();
}

// Each monthly instalment is at most 2 yen off the exact growing stream (its
// truncation and that of the first-year payment); compounded to the end of the
// term, that bounds what a right growth rate can leave unpaid.
double residual_bound(double g, double rate, int term) {
  const double r1 = std::pow(1 + rate / 1200, 12) - 1;
  double bound = 0;
  for (int y = 1; y <= term; ++y) bound += 24 * std::pow(1 + g, y - 1) * std::pow(1 + r1, term - y + 1);
  return bound;
}

TEST_F(CalcTest, GrowthRateIsFoundForEveryRateTermAndChoice) {
  for (Choice c : {kInterest, kLevel}) {
    for (int q = 1; q <= 60; ++q) {
      const double rate = q * 0.25;
      for (int16_t term = 2; term <= 35; ++term) {
        engine::reset();
        graduated(0, Loan{.method = 3, .term = term, .monthly = 2000, .len = {term}, .rate = {rate}}, c);
        ASSERT_FALSE(engine::grinc_gave_up) << "choice=" << c << " rate=" << rate << " term=" << term;
        EXPECT_LE(std::fabs(engine::ai[term][0]), residual_bound(engine::pr[0], rate, term))
            << "choice=" << c << " rate=" << rate << " term=" << term << " g=" << engine::pr[0];
      }
    }
  }
}

// The growth equation also has roots with 1 + g <= 0, which Newton can end on; such
// a root is no growth rate. Swept over terms, rates and first-year payments (the
// interest-only and level choices and typed amounts between them), every plan must
// have a rate above -1, no negative instalment, 0.00 % for the level choice, and a
// balance that only the truncation of its instalments keeps from 0.
TEST_F(CalcTest, GrowthRateLiesAboveMinusOneAndRepaysForEveryPlan) {
  std::vector<double> rates;
  for (int q = 0; q <= 147; ++q) rates.push_back(0.25 + q * 0.1);
  for (double rate : {1.9, 1.94, 3.05, 4.6}) rates.push_back(rate);
  const double typed[] = {0.1, 0.5, 0.9};  // fractions of the way from L to U
  for (double rate : rates) {
    for (int16_t term = 2; term <= 35; ++term) {
      const Loan loan{.method = 3, .term = term, .monthly = 2000, .len = {term}, .rate = {rate}};
      put(0, loan);
      engine::ntabl();
      const engine::FirstYearRange r = engine::first_year_range(0);
      std::vector<std::pair<const char*, engine::FirstYearChoice>> choices = {
          {"interest", engine::first_year_interest(r)}, {"level", engine::first_year_level(r)}};
      for (double f : typed) {
        const auto c = engine::first_year_amount(r, static_cast<double>(engine::int45(r.low + f * (r.high - r.low))));
        ASSERT_TRUE(c.has_value());
        choices.emplace_back("typed", *c);
      }
      for (const auto& [name, choice] : choices) {
        engine::reset();
        put(0, loan);
        engine::ntabl();
        engine::set_first_year(choice);
        engine::calc_slot();
        const auto where = [&] {
          return ::testing::Message() << name << " s0=" << choice.s0 << " rate=" << rate << " term=" << term
                                      << " g=" << engine::pr[0];
        };
        ASSERT_FALSE(engine::grinc_gave_up) << where();
        ASSERT_GT(engine::pr[0], -1) << where();
        if (std::string(name) == "level") {
          EXPECT_EQ(engine::rate_text(engine::pr[0] * 100), "     0.00%") << where();
        }
        // The ratio dinc is taken to the truncated first month's interest L, so the stream
        // solved for repays s0 / (r0 dinc) rather than the principal; the rest is left over.
        const double r0 = rate / 1200;
        const double unfunded = std::fabs(engine::a0 - choice.s0 / (r0 * choice.dinc)) * std::pow(1 + r0, 12.0 * term);
        EXPECT_LE(std::fabs(engine::ai[term][0]), residual_bound(engine::pr[0], rate, term) + unfunded) << where();
        for (int16_t y = 1; y <= term; ++y) {
          plan::ns = y;
          engine::mrinc();
          for (int m = 1; m <= 12; ++m) ASSERT_GE(engine::asi[m], 0) << where() << " year=" << y << " month=" << m;
        }
        EXPECT_EQ(engine::adi[12], 0) << where();
      }
    }
  }
}

// Plans whose Newton path ended on a root below -1: a growth of -215.59 % made the
// instalments alternate in sign (854,196 / -987,324 / ...).
TEST_F(CalcTest, GrowthRateOfPlansThatFoundARootBelowMinusOne) {
  struct Case {
    int16_t term;
    double rate;
    double s0;  // 0: the level choice
    double percent;
  };
  const Case cases[] = {
      {31, 1.9, 0, 0.0},
      {17, 1.94, 0, 0.0},
      {35, 3.05, 69520, 0.76},
      {25, 4.6, 80229, 3.27},
  };
  for (const Case& c : cases) {
    engine::reset();
    put(0, Loan{.method = 3, .term = c.term, .monthly = 2000, .len = {c.term}, .rate = {c.rate}});
    engine::ntabl();
    const engine::FirstYearRange r = engine::first_year_range(0);
    engine::set_first_year(c.s0 == 0 ? engine::first_year_level(r) : *engine::first_year_amount(r, c.s0));
    engine::calc_slot();
    ASSERT_FALSE(engine::grinc_gave_up) << "term=" << c.term << " rate=" << c.rate;
    EXPECT_NEAR(engine::pr[0] * 100, c.percent, 0.006) << "term=" << c.term << " rate=" << c.rate;
  }
}

TEST_F(CalcTest, LevelChoiceAtLowRatesGivesNoGrowth) {
  // Here the search and Newton path end on the meaningless root r1: ten retry
  // marks, then the sum form finds the rate 0.
  for (double rate : {0.5, 1.0, 1.5}) {
    engine::reset();
    engine::retry_hook = count_mark;
    marks = 0;
    graduated(1, Loan{.method = 3, .term = 35, .monthly = 2000, .len = {35}, .rate = {rate}}, kLevel);
    EXPECT_EQ(marks, 10) << "rate=" << rate;
    ASSERT_FALSE(engine::grinc_gave_up) << "rate=" << rate;
    EXPECT_LT(std::fabs(engine::pr[1]), 1e-9) << "rate=" << rate;
    const double s0 = engine::sm[1];
    for (int16_t y : std::initializer_list<int16_t>{1, 2, 20, 35}) {
      plan::ns = y;
      engine::mrinc();
      EXPECT_LE(engine::asi[1], s0) << "rate=" << rate << " year=" << y;
      EXPECT_GE(engine::asi[1], s0 - 1) << "rate=" << rate << " year=" << y;
    }
  }
}

TEST_F(CalcTest, LevelChoiceAtUsualRatesNeedsNoRetryOrFallback) {
  engine::retry_hook = count_mark;
  marks = 0;
  graduated(0, Loan{.method = 3, .term = 35, .monthly = 2000, .len = {35}, .rate = {5.5}}, kLevel);
  EXPECT_EQ(marks, 0);
  EXPECT_EQ(engine::sm[0], 107403);
  EXPECT_LT(std::fabs(engine::pr[0]), 1e-8);
}

TEST_F(CalcTest, OneYearGraduatedLoanHasNoGrowth) {
  for (Choice c : {kInterest, kLevel}) {
    engine::reset();
    graduated(0, Loan{.method = 3, .term = 1, .monthly = 100, .bonus = 20, .len = {1}, .rate = {12}}, c);
    ASSERT_FALSE(engine::grinc_gave_up) << "choice=" << c;
    EXPECT_EQ(engine::pr[0], 0) << "choice=" << c;
    EXPECT_EQ(engine::sm[0], c == kInterest ? 10000 : 88848) << "choice=" << c;
    // Month 12 takes up what the year's instalments left.
    plan::ns = 1;
    engine::mrinc();
    EXPECT_EQ(engine::asi[11], engine::sm[0]) << "choice=" << c;
    EXPECT_EQ(engine::adi[12], 0) << "choice=" << c;
  }
}

TEST_F(CalcTest, NoSolutionKeepsThePreviousFiguresAndEnds) {
  graduated(0, Loan{.method = 3, .term = 35, .monthly = 2000, .len = {35}, .rate = {5.5}}, kInterest);
  const double sm = engine::sm[0], pr = engine::pr[0], ai20 = engine::ai[20][0];
  // A first-year payment a thousand times the first month's interest repays
  // more than the loan whatever the growth.
  engine::retry_hook = count_mark;
  marks = 0;
  engine::set_first_year({91666000, 1000});
  engine::calc_slot();
  EXPECT_TRUE(engine::grinc_gave_up);
  EXPECT_EQ(marks, 10);
  EXPECT_EQ(engine::sm[0], sm);
  EXPECT_EQ(engine::pr[0], pr);
  EXPECT_EQ(engine::ai[20][0], ai20);
  EXPECT_EQ(plan::iexist[0], 1);
}

TEST_F(CalcTest, NoMonthlyPartHasNoFirstYearPayment) {
  // L = 0: the first-year payment is 0 and no growth rate is solved.
  const Loan bonus_only{.method = 3, .term = 20, .bonus = 500, .len = {20}, .rate = {4}};
  put(0, bonus_only);
  const engine::FirstYearRange r = engine::first_year_range(0);
  EXPECT_EQ(r.low, 0);
  EXPECT_EQ(r.high, 0);
  EXPECT_FALSE(engine::first_year_amount(r, 1).has_value());
  graduated(0, bonus_only, kInterest);
  EXPECT_FALSE(engine::grinc_gave_up);
  EXPECT_EQ(engine::sm[0], 0);
  EXPECT_EQ(engine::pr[0], 0);
  EXPECT_EQ(engine::ai[20][0], 0);
  // The bonus part is the level instalment over the whole term, as for a level loan.
  compute(1, Loan{.method = 1, .term = 20, .bonus = 500, .len = {20}, .rate = {4}});
  EXPECT_GT(engine::sb[0], 0);
  EXPECT_EQ(engine::sb[0], engine::sb[1]);
  for (int y = 0; y <= 20; ++y) EXPECT_EQ(engine::bi[y][0], engine::bi[y][1]) << "year=" << y;
  EXPECT_EQ(engine::ht[0], engine::ht[1]);
}

TEST_F(CalcTest, ANegativeMonthlyPartStillAdmitsTheAmountsBetweenItsLimits) {
  // Only a plan file can hold it; the limits come out the other way round.
  put(0, Loan{.method = 3, .term = 20, .monthly = -100, .bonus = 2100, .len = {20}, .rate = {5.5}});
  const engine::FirstYearRange r = engine::first_year_range(0);
  EXPECT_EQ(r.low, -4583);
  EXPECT_EQ(r.high, -6878);
  for (double amount : {-4583.0, -5000.0, -6878.0})
    EXPECT_TRUE(engine::first_year_amount(r, amount).has_value()) << "amount=" << amount;
  for (double amount : {-4582.0, -6879.0, 5000.0})
    EXPECT_FALSE(engine::first_year_amount(r, amount).has_value()) << "amount=" << amount;
  engine::set_first_year(*engine::first_year_amount(r, -5000));
  engine::calc_slot();
  EXPECT_FALSE(engine::grinc_gave_up);
  EXPECT_EQ(engine::sm[0], -5000);
}

TEST_F(CalcTest, RateZeroGivesTheLimitOfTheLevelFormula) {
  // 1,200,000 yen over 10 years at 0 %: 10,000 a month, no interest.
  compute(0, Loan{.method = 1, .term = 10, .monthly = 120, .bonus = 20, .len = {10}, .rate = {0}});
  EXPECT_EQ(engine::sm[0], 10000);
  EXPECT_EQ(engine::sb[0], 10000);
  EXPECT_EQ(engine::ai[10][0], 0);
  EXPECT_EQ(engine::ar[10][0], 0);
  EXPECT_EQ(engine::ht[0], 140000);

  // A second stage at 0 %: the balance after year 1, 529,815, over 12 months.
  compute(1, Loan{.method = 1, .term = 2, .monthly = 100, .len = {1, 1}, .rate = {12, 0}});
  EXPECT_EQ(first_month_instalment_of(1, 2), 44151);
  EXPECT_EQ(engine::ai[2][1], 529815 - 12 * 44151.0);

  // Equal principal and graduated at 0 %.
  compute(2, Loan{.method = 2, .term = 10, .monthly = 120, .len = {10}, .rate = {0}});
  EXPECT_EQ(engine::sm[2], 10000);
  EXPECT_EQ(engine::ai[10][2], 0);
  put(3, Loan{.method = 3, .term = 20, .monthly = 240, .len = {20}, .rate = {0}});
  const engine::FirstYearRange r = engine::first_year_range(3);
  EXPECT_EQ(r.low, 0);
  EXPECT_EQ(r.high, 10000);
  graduated(3, Loan{.method = 3, .term = 20, .monthly = 240, .len = {20}, .rate = {0}}, kLevel);
  ASSERT_FALSE(engine::grinc_gave_up);
  EXPECT_LT(std::fabs(engine::pr[3]), 1e-12);
  EXPECT_EQ(engine::ai[20][3], 0);
  for (int y = 0; y <= 20; ++y) EXPECT_FALSE(std::isnan(engine::ai[y][3])) << "year=" << y;
  // A payment between the limits at 0 %: the payments grow and repay the loan.
  engine::set_first_year(*engine::first_year_amount(r, 8000));
  engine::calc_slot();
  ASSERT_FALSE(engine::grinc_gave_up);
  EXPECT_GT(engine::pr[3], 0);
  EXPECT_LT(std::fabs(engine::ai[20][3]), 12 * 20);
}

}  // namespace
