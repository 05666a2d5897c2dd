// SPDX-License-Identifier: GPL-2.0-or-later
// What a loan costs: fees, guarantee and insurance add-ons, the total and the effective rate, hand-worked
// and on random loans against the test's own checks.
#include "engine/costs.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

#include "engine/prepayment.h"

namespace {

engine::LoanTerms level(double monthly, double bonus, int years, double percent,
                        engine::Method method = engine::Method::level) {
  engine::LoanTerms t;
  t.method = method;
  t.term = years;
  t.monthly = monthly;
  t.bonus = bonus;
  t.stages = {engine::RateStage{1, years, years, percent}};
  return t;
}

TEST(Fees, AShareIsTruncatedToTheYenAndAFixedFeeStandsAsItIs) {
  struct Case {
    engine::Fee fee;
    int64_t loan, want;
  };
  for (const Case& c : {Case{{22000, 0}, 30'000'000, 660'000}, Case{{22000, 0}, 12'345'678, 271'604},
                        Case{{0, 33'000}, 30'000'000, 33'000}, Case{{0, 0}, 30'000'000, 0}}) {
    EXPECT_EQ(engine::fee_yen(c.fee, c.loan), c.want) << c.loan;
  }
}

TEST(Fees, AnAddOnGivesTheDoubleOfTheSumsText) {
  struct Case {
    double percent;
    int64_t add_e6;
    const char* sum;
  };
  for (const Case& c : {Case{1.5, 200'000, "1.7"}, Case{0.1, 200'000, "0.3"}, Case{2.875, 125'000, "3"},
                        Case{1.234567, 1, "1.234568"}, Case{4.1, 0, "4.1"}}) {
    double want = 0;
    std::from_chars(c.sum, c.sum + std::char_traits<char>::length(c.sum), want);
    EXPECT_EQ(engine::add_rate(c.percent, c.add_e6), want) << c.sum;
  }
}

// Rates hand-worked from one flow: 100 received, 101 a month later is 1 % a month, 12 % a year;
// 102 a half-year later is 2 % a half-year, 4 % a year.
TEST(EffectiveRate, HandWorkedFlows) {
  struct Case {
    engine::Flows f;
    const char* want;
  };
  const Case cases[] = {
      {{100, {101}, {}}, "12.000"},   {{100, {}, {102}}, "4.000"},
      {{100, {0, 101}, {}}, "5.985"},  // 1200 x (sqrt(1.01) - 1) = 5.9850...
      {{100, {100}, {}}, "0.000"},    {{100, {99}, {}}, "-12.000"},
  };
  for (const Case& c : cases) {
    const auto rate = engine::effective_rate(c.f);
    ASSERT_TRUE(rate) << c.want;
    EXPECT_EQ(engine::rate_text3(*rate), c.want);
  }
  EXPECT_FALSE(engine::effective_rate({0, {100}, {}}));
  EXPECT_FALSE(engine::effective_rate({100, {}, {}}));
}

TEST(EffectiveRate, ThreeDecimalsHalvesAwayFromZero) {
  EXPECT_EQ(engine::rate_text3(1.2345), "1.235");
  EXPECT_EQ(engine::rate_text3(1.23449), "1.234");
  EXPECT_EQ(engine::rate_text3(-0.0004), "0.000");
  EXPECT_EQ(engine::rate_text3(-1.5), "-1.500");
  EXPECT_EQ(engine::rate_text3(12.0), "12.000");
}

TEST(EffectiveRate, AFeeFreeLoanCostsItsOwnRate) {
  struct Case {
    engine::LoanTerms loan;
    const char* want;
  };
  const Case cases[] = {
      {level(30'000'000, 0, 35, 1.5), "1.500"},
      {level(24'000'000, 6'000'000, 35, 1.5), "1.500"},
      {level(20'000'000, 0, 20, 2.875, engine::Method::equal_principal), "2.875"},
      {level(10'000'000, 0, 1, 12), "12.000"},
      {level(5'000'000, 0, 10, 0), "0.000"},
  };
  for (const Case& c : cases) {
    const engine::LoanCost cost = engine::loan_cost(c.loan, {}, {});
    EXPECT_EQ(cost.fees, 0);
    EXPECT_EQ(cost.total_cost, cost.paid);
    const auto rate = engine::effective_rate(cost.flows);
    ASSERT_TRUE(rate);
    EXPECT_EQ(engine::rate_text3(*rate), c.want);
  }
}

// 1,200,000 yen at 0 % over a year: 100,000 a month. A fee of 12,000 paid up front leaves 1,188,000.
TEST(LoanCost, HandWorkedFeeGuaranteeAndFinancing) {
  const engine::LoanTerms loan = level(1'200'000, 0, 1, 0);
  engine::CostOptions o;
  o.fee = {10'000, 0};  // 1 %
  o.guarantee_yen = 6'000;
  const engine::LoanCost up_front = engine::loan_cost(loan, {}, o);
  EXPECT_EQ(up_front.fees, 12'000);
  EXPECT_EQ(up_front.guarantee, 6'000);
  EXPECT_EQ(up_front.insurance, 0);
  EXPECT_EQ(up_front.paid, 1'200'000);
  EXPECT_EQ(up_front.total_cost, 1'218'000);
  EXPECT_EQ(up_front.flows.received, 1'182'000);
  o.financed = true;
  const engine::LoanCost financed = engine::loan_cost(loan, {}, o);
  EXPECT_EQ(financed.amount, 1'200'000);
  EXPECT_EQ(financed.schedule.monthly.front().payment, 101'500);  // 1,218,000 / 12
  EXPECT_EQ(financed.paid, 1'218'000);
  EXPECT_EQ(financed.total_cost, 1'218'000);
  EXPECT_EQ(financed.flows.received, 1'200'000);
}

// 1,200,000 over a year at 0 % plus a guarantee of +12 % (1 % a month) and insurance of +12 %.
TEST(LoanCost, AddOnsAreWhatTheyAddToTheInstalments) {
  engine::CostOptions o;
  o.guarantee_add_e6 = 12'000'000;
  o.insurance_add_e6 = 12'000'000;
  const engine::LoanCost c = engine::loan_cost(level(1'200'000, 0, 1, 0), {}, o);
  const double paid_1 = engine::totals(engine::repay(level(1'200'000, 0, 1, 12), {})).total_paid;
  const double paid_2 = engine::totals(engine::repay(level(1'200'000, 0, 1, 24), {})).total_paid;
  EXPECT_EQ(c.guarantee, static_cast<int64_t>(paid_1) - 1'200'000);
  EXPECT_EQ(c.insurance, static_cast<int64_t>(paid_2 - paid_1));
  EXPECT_EQ(c.paid, static_cast<int64_t>(paid_2));
  EXPECT_EQ(c.schedule.monthly.front().payment, 113'471);  // the level instalment of 1,200,000 at 2 % a month
}

// Random loans and options against the test's own sums: the costs add up to what is paid, and the
// effective rate's flows are worth the money received within its third decimal.
TEST(LoanCost, RandomLoansAddUpAndTheirRateBracketsTheMoneyReceived) {
  std::mt19937 rng(25);
  for (int n = 0; n < 300; ++n) {
    const int years = std::uniform_int_distribution<int>(1, 35)(rng);
    const double amount = 10'000 * std::uniform_int_distribution<int>(100, 9000)(rng);
    const double bonus = n % 3 == 0 ? 10'000 * std::uniform_int_distribution<int>(0, 50)(rng) : 0;
    const double percent = std::uniform_int_distribution<int>(0, 5000)(rng) / 1000.0;
    const engine::LoanTerms loan = level(amount - bonus, bonus, years, percent,
                                         n % 4 == 0 ? engine::Method::equal_principal : engine::Method::level);
    engine::CostOptions o;
    if (n % 2)
      o.fee.share_e4 = std::uniform_int_distribution<int>(0, 30'000)(rng);
    else
      o.fee.yen = std::uniform_int_distribution<int>(0, 100'000)(rng);
    if (n % 5 == 0)
      o.guarantee_yen = std::uniform_int_distribution<int>(0, 700'000)(rng);
    else
      o.guarantee_add_e6 = std::uniform_int_distribution<int>(0, 300'000)(rng);
    o.insurance_add_e6 = n % 3 ? std::uniform_int_distribution<int>(0, 300'000)(rng) : 0;
    o.financed = n % 7 == 0;
    const engine::LoanCost c = engine::loan_cost(loan, {}, o);

    const int64_t fee = o.fee.share_e4 ? static_cast<int64_t>(amount) * o.fee.share_e4 / 1'000'000 : o.fee.yen;
    ASSERT_EQ(c.fees, fee) << n;
    double paid = 0, principal = 0, interest = 0;
    for (const auto* part : {&c.schedule.monthly, &c.schedule.bonus}) {
      for (const engine::Period& p : *part) {
        paid += p.payment;
        principal += p.principal;
        interest += p.interest;
      }
    }
    const int64_t lumps = fee + o.guarantee_yen;
    ASSERT_EQ(principal, amount + static_cast<double>(o.financed ? lumps : 0)) << n;
    ASSERT_EQ(c.paid, static_cast<int64_t>(paid)) << n;
    ASSERT_EQ(c.total_cost, static_cast<int64_t>(paid) + (o.financed ? 0 : lumps)) << n;
    // The plain loan's interest, the guarantee's add-on and the insurance make up the interest paid.
    engine::LoanTerms plain = loan;
    (loan.monthly > 0 ? plain.monthly : plain.bonus) += o.financed ? static_cast<double>(lumps) : 0;
    const double plain_interest = engine::totals(engine::repay(plain, {})).total_interest;
    ASSERT_EQ(static_cast<int64_t>(plain_interest) + (c.guarantee - o.guarantee_yen) + c.insurance,
              static_cast<int64_t>(interest))
        << n;

    const auto rate = engine::effective_rate(c.flows);
    ASSERT_TRUE(rate) << n;
    const auto worth = [&](double x) {
      long double sum = 0;
      for (size_t k = 0; k < c.flows.monthly.size(); ++k) {
        sum += c.flows.monthly[k] / std::pow(1 + x / 1200.0L, static_cast<long double>(k + 1));
      }
      for (size_t k = 0; k < c.flows.bonus.size(); ++k) {
        sum += c.flows.bonus[k] / std::pow(1 + x / 200.0L, static_cast<long double>(k + 1));
      }
      return sum;
    };
    ASSERT_EQ(c.flows.received, amount - (o.financed ? 0 : static_cast<double>(lumps))) << n;
    ASSERT_GE(worth(*rate - 0.0005), c.flows.received) << n;
    ASSERT_LE(worth(*rate + 0.0005), c.flows.received) << n;
    // Fees and add-ons only raise the rate above the loan's own.
    ASSERT_GE(*rate, percent - 0.0005) << n;
  }
}

}  // namespace
