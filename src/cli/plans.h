// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule's plan files: each read and checked as the program loads it, computed, and its rows written.
#pragma once

#include <ostream>
#include <vector>

#include "cli/request.h"

namespace cli {

// Every plan file of the request in order, the header before the first plan
// printed; a plan that fails is reported on err with its name and the others
// are still printed. False when one failed. Resets the plan and the schedule
// state before each plan.
bool run_plans(const Request& o, std::ostream& out, std::ostream& err);
// The same, each failure also put into errors (--json).
bool run_plans(const Request& o, std::ostream& out, std::ostream& err, std::vector<platform::Failure>* errors);

}  // namespace cli
