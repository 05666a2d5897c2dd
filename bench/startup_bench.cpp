// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up, as whole headless processes: start -> main menu -> "E" (status 0), and a run that ends in a shot.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "child_process.h"

namespace {

// Runs the program once in dir with the key script keys.
bench::ChildRun run_once(const std::string& dir, const std::string& keys) {
  return bench::run_child({LOAN_BINARY}, [&] {
    if (::chdir(dir.c_str()) != 0) return false;
    ::setenv("LOAN_VIDEO", "headless", 1);
    ::setenv("LOAN_KEYS", keys.c_str(), 1);
    ::setenv("LOAN_SHOTS", dir.c_str(), 1);
    return true;
  });
}

// Runs the script in a fresh directory every iteration; the run must end with
// the given status.
void run_script(benchmark::State& state, const char* script, int expected_status, const char* goal) {
  const auto dir = std::filesystem::temp_directory_path() / ("loan-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string keys = (dir / "keys.txt").string();
  std::ofstream(keys) << script;
  long peak_kib = 0;
  for (auto _ : state) {
    const bench::ChildRun run = run_once(dir.string(), keys);
    if (run.status != expected_status) {
      state.SkipWithError(
          ("exit status " + std::to_string(run.status) + ", not " + std::to_string(expected_status)).c_str());
      break;
    }
    if (run.peak_kib > peak_kib) peak_kib = run.peak_kib;
  }
  state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024.0;
  state.SetLabel(goal);
  std::filesystem::remove_all(dir);
}

// The title screen and main menu, then "E: 終了": no shot is written.
void BM_StartToMainMenuToExit(benchmark::State& state) {
  run_script(state, "E", 0, "start -> main menu -> E, status 0");
}
BENCHMARK(BM_StartToMainMenuToExit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The script ends at the main menu: the shot "final" (PNG and text) is written, status 3.
void BM_HeadlessRunEndingInAShot(benchmark::State& state) {
  run_script(state, "", 3, "goal: about 16 ms (33 ms with RGB shots)");
}
BENCHMARK(BM_HeadlessRunEndingInAShot)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
