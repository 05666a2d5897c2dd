// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule: prints the schedules of a .LON plan file as CSV.
#include "cli/loan_schedule.h"

#include <iostream>
#include <string>
#include <vector>

#include "app/standard_options.h"

int main(int argc, char** argv) {
  // --version here; --help is left to the argument parser, which knows the options.
  if (const auto status = app::standard_options(argc, argv, "loan-schedule", "")) return *status;
  const std::vector<std::string> args(argv + 1, argv + argc);
  return cli::loan_schedule(args, std::cout, std::cerr);
}
