// Start-up, as whole headless processes: start -> main menu -> "E" (status 0), and a run that ends in a shot.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run {
  int status = -1;  // exit status, -1 when the program did not exit
  long peak_kib = 0;
};

// Runs the program once in dir with the key script keys.
Run run_once(const std::string& dir, const std::string& keys) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) std::_Exit(127);
    ::setenv("LOAN_VIDEO", "headless", 1);
    ::setenv("LOAN_KEYS", keys.c_str(), 1);
    ::setenv("LOAN_SHOTS", dir.c_str(), 1);
    ::execl(LOAN_BINARY, LOAN_BINARY, static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  return Run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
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
    const Run run = run_once(dir.string(), keys);
    if (run.status != expected_status) {
      state.SkipWithError(("exit status " + std::to_string(run.status) + ", not " + std::to_string(expected_status))
                              .c_str());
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
