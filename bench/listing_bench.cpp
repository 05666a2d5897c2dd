// Time per screen of a full yearly listing page (20 rows) and of the one-loan graph of a 35-year loan.
#include <benchmark/benchmark.h>

#include "calc/schedule.h"
#include "display/view.h"
#include "graph/graph.h"
#include "listing/listing.h"
#include "shell/plan.h"
#include "ui/menu.h"

namespace {

// 20,000,000 yen over 35 years at 3 %, 3 % and 4 %, 500 万 of it repaid by bonus instalments.
void thirty_five_year_plan() {
  shell::reset();
  shell::linit();
  calc::reset();
  ui::reset();
  display::reset();
  listing::reset();
  graph::reset();
  shell::ni = 0;
  shell::nam[0] = 1;
  shell::rentl[0] = 2000;
  shell::rentm[0] = 1500;
  shell::rentb[0] = 500;
  shell::kterm[0] = 35;
  shell::mthod1[0] = 1;
  shell::mthod2[0] = 1;
  shell::ktrm[0][0] = 5;
  shell::ktrm[1][0] = 5;
  shell::ktrm[2][0] = 25;
  shell::ritu[0][0] = 3;
  shell::ritu[1][0] = 3;
  shell::ritu[2][0] = 4;
  calc::ntabl();
  calc::calc_slot();
}

void BM_YearlyPage(benchmark::State& state) {
  thirty_five_year_plan();
  for (auto _ : state) {
    shell::ns = 1;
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
