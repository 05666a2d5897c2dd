// SPDX-License-Identifier: GPL-2.0-or-later
// Runs a program as a child process for the whole-process benchmarks: its exit status and peak memory.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct ChildRun {
  int status = -1;    // exit status, -1 when the program did not exit
  long peak_kib = 0;  // peak resident memory
};

// Runs the program argv[0] with the arguments argv and waits for it. prepare,
// when given, runs in the child first (a directory, the environment, standard
// output); when it returns false the child ends with status 127.
inline ChildRun run_child(std::vector<std::string> argv, const std::function<bool()>& prepare = {}) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (prepare && !prepare()) std::_Exit(127);
    ::execv(args[0], args.data());
    std::_Exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  return ChildRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

}  // namespace bench
