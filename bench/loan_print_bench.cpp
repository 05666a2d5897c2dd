// SPDX-License-Identifier: GPL-2.0-or-later
// loan-print as a whole process: a stream of many short pages rendered to PDF, its time and its peak memory against the
// goal.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "child_process.h"

namespace {

// Goal: 10,000 pages in under 100 MiB, as memory must not grow with the page count.
constexpr double kGoalPeakMiB = 100;
constexpr int kGoalPages = 10'000;

// Runs loan-print on in, writing out; its peak resident memory in KiB, or -1 when it failed.
long run_loan_print(const std::string& in, const std::string& out) {
  const bench::ChildRun run = bench::run_child({LOAN_PRINT_BINARY, in, out});
  return run.status == 0 ? run.peak_kib : -1;
}

// A page of a listing's worth: a heading line and a line of figures, then a form feed.
void BM_LoanPrintManyPages(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  const auto dir = std::filesystem::temp_directory_path() / ("loan-print-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string in = (dir / "many.prn").string(), out = (dir / "many.pdf").string();
  {
    std::ofstream s(in, std::ios::binary);
    for (int p = 1; p <= pages; ++p) s << "Page " << p << "\r\n  1   3,000,000   2,400,000   1,234,567\r\n\f";
  }
  long peak_kib = 0;
  for (auto _ : state) {
    const long kib = run_loan_print(in, out);
    if (kib < 0) {
      state.SkipWithError("loan-print failed");
      break;
    }
    if (kib > peak_kib) peak_kib = kib;
  }
  const double peak_mib = static_cast<double>(peak_kib) / 1024.0;
  state.counters["pages"] = pages;
  state.counters["peak_MiB"] = peak_mib;
  state.counters["pdf_MiB"] = static_cast<double>(std::filesystem::file_size(out)) / (1024.0 * 1024.0);
  if (pages == kGoalPages) {
    state.counters["goal_peak_MiB"] = kGoalPeakMiB;
    state.SetLabel(peak_mib < kGoalPeakMiB ? "goal met: 10,000 pages under 100 MiB"
                                           : "GOAL MISSED: 10,000 pages under 100 MiB");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoanPrintManyPages)
    ->Arg(1'000)
    ->Arg(kGoalPages)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
