// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule's plan files: each read and checked as the program loads it, computed, and its rows written.
#pragma once

#include <ostream>
#include <vector>

#include "cli/request.h"
#include "plan/lender_table.h"
#include "plan/tax_credit_table.h"
#include "session/products.h"
#include "session/sale.h"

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

// What the plan's options ask of every slot's sale (--variable, --review RULE, --unpaid, --start,
// the scenarios and rate changes), slot 1 named and no lender, product or review of its own.
session::SaleAsk sale_ask(const Request& o);

}  // namespace cli
