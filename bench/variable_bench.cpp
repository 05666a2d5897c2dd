// SPDX-License-Identifier: GPL-2.0-or-later
// 1,000 variable-rate plans of one to five loans repaid in one call, with rate changes, rises and prepayments.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/variable.h"

namespace {

constexpr int kPlans = 1000;

// One to five loans per plan, level and equal principal, with and without bonus
// parts, under every review mode, both roundings and both rules for unpaid interest.
std::vector<std::vector<engine::VariableLoan>> make_plans() {
  std::vector<std::vector<engine::VariableLoan>> plans(kPlans);
  for (int n = 0; n < kPlans; ++n) {
    for (int i = 0; i <= n % 5; ++i) {
      engine::VariableLoan v;
      v.method = (n + i) % 4 == 0 ? engine::Method::equal_principal : engine::Method::level;
      v.term = 10 + (n * 7 + i * 3) % 26;
      v.monthly = (500 + (n * 37 + i * 11) % 2500) * 10000.0;
      v.bonus = (n + i) % 3 == 0 ? 3'000'000 : 0;
      v.start_rate = 300'000 + (n * 13 + i * 5) % 300 * 10'000;
      v.changes = {{2, 4, v.start_rate + 500'000}, {v.term / 2, 1, v.start_rate + 2'000'000}};
      if (n % 2 == 0) v.rise = engine::RateRise{250'000, 3, 6'000'000};
      v.review = static_cast<engine::Review>(n % 3);
      v.unpaid = n % 4 == 1 ? engine::Unpaid::first : engine::Unpaid::at_end;
      v.rounding = n % 2 == 0 ? engine::Rounding::truncate : engine::Rounding::nearest;
      if (n % 5 == 2)
        v.prepayments = {{5, 6, 2'000'000, (n % 10 == 2 ? engine::PrepayMode::reduce : engine::PrepayMode::shorten)}};
      plans[static_cast<size_t>(n)].push_back(v);
    }
  }
  return plans;
}

void BM_ThousandVariablePlans(benchmark::State& state) {
  const auto plans = make_plans();
  for (auto _ : state) {
    double paid = 0;
    for (const auto& plan : plans) {
      for (const engine::VariableLoan& loan : plan) {
        const engine::VariableSchedule s = engine::repay_variable(loan);
        paid += engine::variable_totals(s).loan.total_paid;
        for (int y = 1; y <= loan.term; ++y) paid += engine::year_row(s, y).figures.payment;
      }
    }
    benchmark::DoNotOptimize(paid);
  }
}
BENCHMARK(BM_ThousandVariablePlans)->Unit(benchmark::kMillisecond);

}  // namespace
