// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule on 1,000 plan files in one call, as a whole process: the yearly rows, the
// summary, and the summary with a prepayment (goal: under 100 ms a call); the variable-rate
// rows and summary with a rate rise (goal: under 150 ms).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"

namespace {

constexpr int kPlans = 1000;

// One to five loans of every method (of level and equal principal only, for
// variable rates, which take no graduated loan), with and without bonus parts and rate stages.
std::string plan_text(int n, bool variable) {
  std::string text;
  char line[160];
  for (int i = 0; i < 5; ++i) {
    if (i <= n % 5) {
      const int term = 10 + (n * 7 + i * 3) % 26;
      const int method = 1 + (n + i) % (variable ? 2 : 3);
      const double monthly = 500 + (n * 37 + i * 11) % 2500;
      const double bonus = (n + i) % 3 == 0 ? 300 : 0;
      const double rate = 0.5 + ((n * 13 + i * 5) % 450) / 100.0;
      const bool staged = method == 1 && term > 15 && n % 2 == 0;
      std::snprintf(line, sizeof line, "1 4 %f %f %f %d\r\n%d 1 %d %d %d\r\n%f %f %f\r\n", monthly + bonus, monthly,
                    bonus, term, method, staged ? 5 : term, staged ? 5 : 0, staged ? term - 10 : 0, rate,
                    staged ? rate + 0.5 : 0.0, staged ? rate + 1 : 0.0);
    } else {
      std::snprintf(line, sizeof line,
                    "0 0 0.000000 0.000000 0.000000 0\r\n0 0 0 0 0\r\n0.000000 0.000000 0.000000\r\n");
    }
    text += line;
  }
  return text;
}

class Plans {
 public:
  explicit Plans(bool variable) {
    dir_ = std::filesystem::temp_directory_path() /
           ("loan-schedule-bench-" + std::string(variable ? "variable-" : "") + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    for (int n = 0; n < kPlans; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "P%04d.LON", n);
      const std::string path = (dir_ / name).string();
      std::ofstream(path, std::ios::binary) << plan_text(n, variable);
      paths_.push_back(path);
    }
  }
  ~Plans() { std::filesystem::remove_all(dir_); }
  const std::vector<std::string>& paths() const { return paths_; }

 private:
  std::filesystem::path dir_;
  std::vector<std::string> paths_;
};

const Plans& plans(bool variable = false) {
  static const Plans fixed(false);
  static const Plans with_variable_rates(true);
  return variable ? with_variable_rates : fixed;
}

// Runs loan-schedule once with the options and every plan, its output discarded;
// false when it did not exit with status 0.
bool run_once(const std::vector<std::string>& options, const Plans& files) {
  std::vector<std::string> args = {LOAN_SCHEDULE_BINARY};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), files.paths().begin(), files.paths().end());
  const bench::ChildRun run = bench::run_child(std::move(args), [] {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    return true;
  });
  return run.status == 0;
}

void run(benchmark::State& state, const std::vector<std::string>& options, bool variable = false) {
  const Plans& files = plans(variable);
  for (auto _ : state) {
    if (!run_once(options, files)) {
      state.SkipWithError("loan-schedule failed");
      break;
    }
  }
  state.counters["plans"] = kPlans;
  state.SetLabel(variable ? "goal: under 150 ms" : "goal: under 100 ms");
}

void BM_ThousandPlansYearly(benchmark::State& state) { run(state, {}); }
void BM_ThousandPlansSummary(benchmark::State& state) { run(state, {"--summary", "--income", "600"}); }
void BM_ThousandPlansSummaryPrepaid(benchmark::State& state) {
  run(state, {"--summary", "--slot", "1", "--prepay", "5.1=100万", "--prepay", "8.7=50万:reduce"});
}
void BM_ThousandVariablePlansYearly(benchmark::State& state) {
  run(state, {"--variable", "--rate-rise", "0.25:2:6", "--rate-change", "10.4=5"}, true);
}
void BM_ThousandVariablePlansSummary(benchmark::State& state) {
  run(state, {"--variable", "--summary", "--rate-rise", "0.5", "--unpaid", "first", "--start", "2025.4"}, true);
}
BENCHMARK(BM_ThousandPlansYearly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThousandVariablePlansYearly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThousandVariablePlansSummary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThousandPlansSummary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThousandPlansSummaryPrepaid)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
