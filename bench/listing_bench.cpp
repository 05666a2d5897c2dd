// SPDX-License-Identifier: GPL-2.0-or-later
// Time per screen of a full yearly listing page (20 rows) and of the one-loan graph of a 35-year loan.
#include <benchmark/benchmark.h>

#include "display/view.h"
#include "engine/schedule.h"
#include "plan/plan.h"
#include "screens/graph/graph.h"
#include "screens/listing/listing.h"
#include "ui/menu.h"

namespace {

// 20,000,000 yen over 35 years at 3 %, 3 % and 4 %, 500 万 of it repaid by bonus instalments.
void thirty_five_year_plan() {
  plan::reset();
  plan::linit();
  engine::reset();
  ui::reset();
  display::reset();
  listing::reset();
  graph::reset();
  plan::ni = 0;
  plan::nam[0] = 1;
  plan::rentl[0] = 2000;
  plan::rentm[0] = 1500;
  plan::rentb[0] = 500;
  plan::kterm[0] = 35;
  plan::mthod1[0] = 1;
  plan::mthod2[0] = 1;
  plan::ktrm[0][0] = 5;
  plan::ktrm[1][0] = 5;
  plan::ktrm[2][0] = 25;
  plan::ritu[0][0] = 3;
  plan::ritu[1][0] = 3;
  plan::ritu[2][0] = 4;
  engine::ntabl();
  engine::calc_slot();
}

void BM_YearlyPage(benchmark::State& state) {
  thirty_five_year_plan();
  for (auto _ : state) {
    plan::ns = 1;
    listing::yprt();
    benchmark::ClobberMemory();
  }
  state.SetLabel("20 rows, header and headings");
}
BENCHMARK(BM_YearlyPage)->Unit(benchmark::kMicrosecond);

void BM_OneLoanGraph(benchmark::State& state) {
  thirty_five_year_plan();
  for (auto _ : state) {
    graph::bgrhn(1);
    benchmark::ClobberMemory();
  }
  state.SetLabel("35 years: axes, ticks, four lines, header, legend");
}
BENCHMARK(BM_OneLoanGraph)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
