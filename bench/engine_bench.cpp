// SPDX-License-Identifier: GPL-2.0-or-later
// Recomputing a reference plan of five loans, against a floor of its bare period steps.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/schedule.h"
#include "plan/plan.h"

namespace {

struct Loan {
  int16_t method, step, term;
  double monthly, bonus;  // 万
  int16_t len[3];
  double rate[3];
};

// Level in three stages with "ステップ", level "ゆとり", equal principal,
// graduated, and level without a bonus part.
const Loan kPlan[5] = {
    {1, 2, 35, 2000, 500, {5, 5, 25}, {3.0, 3.0, 4.0}}, {1, 3, 35, 1500, 300, {5, 5, 25}, {2.5, 2.5, 3.5}},
    {2, 1, 25, 1000, 200, {25, 0, 0}, {4.15, 0, 0}},    {3, 1, 35, 2000, 400, {35, 0, 0}, {5.5, 0, 0}},
    {1, 1, 20, 800, 0, {20, 0, 0}, {2.0, 0, 0}},
};

void load_plan() {
  plan::reset();
  engine::reset();
  for (int16_t i = 0; i < 5; ++i) {
    const Loan& l = kPlan[i];
    plan::iexist[i] = 1;
    plan::nam[i] = 4;
    plan::rentm[i] = l.monthly;
    plan::rentb[i] = l.bonus;
    plan::rentl[i] = l.monthly + l.bonus;
    plan::kterm[i] = l.term;
    plan::mthod1[i] = l.method;
    plan::mthod2[i] = l.step;
    for (int k = 0; k < 3; ++k) {
      plan::ktrm[k][i] = l.len[k];
      plan::ritu[k][i] = l.rate[k];
    }
  }
}

// Everything a load does after reading the file, and one month table.
void recompute_plan() {
  for (int16_t i = 0; i < 5; ++i) {
    plan::ni = i;
    engine::ntabl();
    if (plan::mthod1[i] == 3) {
      engine::set_first_year(engine::first_year_interest(engine::first_year_range(i)));
    }
    engine::calc_slot();
  }
  plan::ni = 0;
  plan::ns = 10;
  engine::expand_year();
}

void BM_RecomputePlan(benchmark::State& state) {
  load_plan();
  for (auto _ : state) {
    recompute_plan();
    benchmark::DoNotOptimize(engine::tht);
    benchmark::DoNotOptimize(engine::asi[12]);
  }
}
BENCHMARK(BM_RecomputePlan);

// The floor: the same number of period steps (every year of both parts of
// every loan, and the fourteen steps of the month table) with the instalments
// given, and nothing else.
void BM_PeriodStepsOnly(benchmark::State& state) {
  load_plan();
  recompute_plan();
  double instalment[5][2], rate[5][2];
  for (int i = 0; i < 5; ++i) {
    instalment[i][0] = engine::sm[i];
    instalment[i][1] = engine::sb[i];
    rate[i][0] = kPlan[i].rate[0] / 1200;
    rate[i][1] = kPlan[i].rate[0] / 200;
  }
  for (auto _ : state) {
    for (int i = 0; i < 5; ++i) {
      for (int part = 0; part < 2; ++part) {
        const int periods = part == 0 ? 12 : 2;
        double d = (part == 0 ? kPlan[i].monthly : kPlan[i].bonus) * 10000;
        double t = 0;
        const double s = instalment[i][part];
        for (int y = 1; y <= kPlan[i].term; ++y) {
          for (int p = 0; p < periods; ++p) {
            const double r = static_cast<double>(engine::int45(d * rate[i][part]));
            d -= s - r;
            t += r;
          }
          engine::ar[y][i] = t;
          engine::ai[y][i] = d;
        }
      }
    }
    double d = engine::ai[9][0];
    for (int p = 0; p < 14; ++p) {
      const double r = static_cast<double>(engine::int45(d * rate[0][0]));
      d -= instalment[0][0] - r;
      engine::asi[p % 12 + 1] = d;
    }
    benchmark::DoNotOptimize(engine::ai[20][4]);
    benchmark::DoNotOptimize(engine::asi[12]);
  }
}
BENCHMARK(BM_PeriodStepsOnly);

}  // namespace
