// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule's plan files: each read and checked as the program loads it, computed, and its rows written.
#pragma once

#include <ostream>
#include <vector>

#include "cli/request.h"
#include "plan/lender_table.h"
#include "plan/tax_credit_table.h"
#include "session/products.h"

namespace cli {

// Every plan file of the request in order, the header before the first plan
// printed; a plan that fails is reported on err with its name and the others
// are still printed. False when one failed. Resets the plan and the schedule
// state before each plan.
bool run_plans(const Request& o, std::ostream& out, std::ostream& err);
// The same, each failure also put into errors (--json).
bool run_plans(const Request& o, std::ostream& out, std::ostream& err, std::vector<platform::Failure>* errors);

// The lenders' table the request reads (--lenders, or the one the program comes with), and the tax
// credit's cap table (--credit-table, or the program's own).
Outcome lender_table(const Request& o, plan::LenderTable& table);
Outcome credit_table(const Request& o, plan::CreditTable& table);

// A loan sold as the lenders' row NAME[:PRODUCT] sells it, as --lender sells a slot: its product,
// review rule, a half-year review's base months (placed by --start) and lag, its rule for carried
// interest. A failure reads as --lender's ("--lender 1=NAME: ...").
platform::Result<session::LoanProduct> lender_product(const Request& o, const plan::LenderTable& lenders,
                                                      const std::string& which);

}  // namespace cli
