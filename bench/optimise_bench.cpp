// SPDX-License-Identifier: GPL-2.0-or-later
// The optimiser: 4 candidates x 16 terms x 4 bonus shares x 11 fixed shares x 16 prepayment years over
// 1,000 paths of the band, searched on one core (goal: within 2 s) against the same grid exhausted
// (every part repaid over every path; goal: the search at least 10x faster), and on every core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cli/optimise.h"
#include "cli/options.h"
#include "optimise/optimise.h"

namespace {

const std::string kData = LOAN_SOURCE_DIR "/data/";

// The grid of the goal: a household of 600万 borrowing 4,000万 with 300万 to prepay, held to the rows' screening
// and burden bands.
optimise::Query query(int jobs) {
  cli::Request o;
  const std::vector<std::string> args = {"--optimise",
                                         "--need",
                                         "4000",
                                         "--income",
                                         "600",
                                         "--savings",
                                         "300",
                                         "--candidate",
                                         "みずほ銀行=0.775",
                                         "--candidate",
                                         "三菱UFJ銀行=0.8",
                                         "--candidate",
                                         "ソニー銀行=0.9",
                                         "--candidate",
                                         "【フラット35】=1.9",
                                         "--terms",
                                         "20-35",
                                         "--bonus-shares",
                                         "0,10,20,30",
                                         "--fixed-shares",
                                         "0-100/10",
                                         "--prepay-years",
                                         "5-20",
                                         "--band",
                                         "--paths",
                                         "1000",
                                         "--jobs",
                                         std::to_string(jobs),
                                         "--lenders",
                                         kData + "lenders.csv",
                                         "--band-model",
                                         kData + "band_model.csv",
                                         "--rate-history",
                                         kData + "rate_history.csv"};
  if (cli::parse(args, o)) return {};
  platform::Result<optimise::Query> q = cli::optimise_query(o);
  return q ? *q : optimise::Query{};
}

double seconds_of(const std::chrono::steady_clock::time_point& from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

bool same_plans(const optimise::Result& a, const optimise::Result& b) {
  if (a.plans.size() != b.plans.size()) return false;
  for (size_t n = 0; n < a.plans.size(); ++n) {
    if (a.plans[n].figures.total_sum != b.plans[n].figures.total_sum || a.plans[n].plan.term != b.plans[n].plan.term ||
        a.plans[n].plan.fixed_share != b.plans[n].plan.fixed_share)
      return false;
  }
  return true;
}

// The search on one core, and the grid exhausted once for the ratio.
void BM_SearchAgainstExhaustive(benchmark::State& state) {
  const optimise::Query q = query(1);
  double search_s = 0;
  optimise::Result found;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    found = optimise::search(q);
    search_s = seconds_of(start);
    state.SetIterationTime(search_s);
  }
  const auto start = std::chrono::steady_clock::now();
  const optimise::Result all = optimise::exhaustive(q);
  const double exhaustive_s = seconds_of(start);
  state.counters["grid_plans"] = static_cast<double>(found.grid);
  state.counters["parts_repaid"] = static_cast<double>(found.evaluated);
  state.counters["parts_exhaustive"] = static_cast<double>(all.evaluated);
  state.counters["search_s"] = search_s;
  state.counters["exhaustive_s"] = exhaustive_s;
  state.counters["x_faster"] = exhaustive_s / search_s;
  state.counters["same_top"] = same_plans(found, all) ? 1 : 0;
  state.SetLabel("goal: search_s <= 2, x_faster >= 10, same_top = 1");
}
BENCHMARK(BM_SearchAgainstExhaustive)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The same search over every core.
void BM_SearchEveryCore(benchmark::State& state) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const optimise::Query q = query(cores);
  for (auto _ : state) benchmark::DoNotOptimize(optimise::search(q));
  state.counters["jobs"] = cores;
}
BENCHMARK(BM_SearchEveryCore)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
