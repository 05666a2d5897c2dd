// loan-schedule: the schedules of a plan file as CSV.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace engine {

// Runs loan-schedule with its arguments (program name excluded):
//   PLAN.LON [--slot N] [--monthly YEAR] [--first-year interest|level|YEN]
// On success writes the whole CSV to out and returns 0; on a bad file or
// argument writes one line to err, nothing to out, and returns 2; when out
// cannot take the CSV, one line to err and 2.
// Resets the plan and the schedule state first.
int loan_schedule(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace engine
