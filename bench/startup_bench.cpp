// Start-up to the main menu: a headless run whose empty key script ends there.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the program once in dir; returns its peak resident memory in KiB.
long run_once(const std::string& dir, const std::string& keys) {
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
  return usage.ru_maxrss;
}

void BM_StartupToMainMenu(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("loan-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string keys = (dir / "keys.txt").string();
  std::ofstream(keys) << "";
  long peak_kib = 0;
  for (auto _ : state) {
    const long kib = run_once(dir.string(), keys);
    if (kib > peak_kib) peak_kib = kib;
  }
  state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024.0;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartupToMainMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
