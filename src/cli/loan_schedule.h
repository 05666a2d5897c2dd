// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule: the schedules of plan files as CSV (or JSON), their summary and prepayments, and the borrowable
// amount.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace cli {

// Runs loan-schedule with its arguments (program name excluded):
//   PLAN.LON... [--slot N] [--monthly YEAR] [--first-year interest|level|YEN]
//   [--summary [--income MAN]] [--prepay [SLOT:]YEAR.MONTH=AMOUNT[:shorten|:reduce]]...
//   --borrowable INCOME_MAN --ratio PCT --rate PCT --years N [--bonus-share PCT]
//   --help
// On success writes the whole CSV (or the help) to out and returns 0. A bad
// argument: one line to err, nothing to out, 2. A plan file that cannot be
// read, checked or computed: one line to err naming it, the other plans still
// written, 2. When out cannot take the CSV, one line to err and 2; when it
// cannot take the help, one line to err and 1, as the other programs' --help.
// A plan file may be a JSON plan, whose settings join the arguments (cli/plan_settings.h).
// With --json the whole output is one JSON document (docs/plan-json.md), written to out whatever
// the status, every line written to err one of its errors. --convert writes the plan given in the
// other form and prints nothing else.
// Resets the plan and the schedule state before each plan.
int loan_schedule(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
