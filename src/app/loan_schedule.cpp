// loan-schedule: prints the schedules of a .LON plan file as CSV.
#include <iostream>
#include <string>
#include <vector>

#include "engine/schedule_csv.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return engine::loan_schedule(args, std::cout, std::cerr);
}
