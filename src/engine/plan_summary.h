// SPDX-License-Identifier: GPL-2.0-or-later
// The plan summary: each slot's totals and the plan's, method names and the burden ratio.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/prepayment.h"
#include "engine/rounding.h"
#include "engine/variable.h"

namespace engine {

// The repayment method of a loan in the summary: "level", "level_step",
// "level_yutori", "equal_principal" or "graduated".
std::string method_name(int16_t method, int16_t step);

// The burden ratio (返済負担率) in percent: first-year total / income x 100,
// with two decimals, rounded to the nearest hundredth and halves away from
// zero, worked in whole numbers ("24.53"). income_yen must be above 0.
std::string burden_pct(int64_t first_year_total, int64_t income_yen);

// One slot of the summary: its loan, its totals with the prepayments and
// without them (the same when there are none).
struct SlotSummary {
  int16_t slot = 0;
  double amount = 0;  // yen
  LoanTotals now;
  LoanTotals before;
  // Variable-rate loans (with the prepayments): the last monthly instalment,
  // the carried interest settled, the highest monthly instalment, and the
  // highest but the last (which settles the loan).
  double last_instalment = 0;
  double unpaid_settled = 0;
  double highest_monthly = 0;
  double highest_regular = 0;
};

// The slots summed: amounts and totals added, except months, which are the
// longest slot's (the plan pays monthly for as long as its longest slot).
// For variable-rate loans the plan's last and highest monthly instalments are
// those of the plan as one: the slots' monthly instalments of a month added up.
struct PlanSummary {
  std::vector<SlotSummary> slots;
  double amount = 0;
  LoanTotals now;
  LoanTotals before;
  double last_instalment = 0;
  double unpaid_settled = 0;
  double highest_monthly = 0;
};

// Adds t to sum as the plan's row adds its slots: amounts added, months and the last year the longest.
void add_totals(LoanTotals& sum, const LoanTotals& t);

// The summary of the plan in memory over the slots in use (only slot `only`
// when it is 0-4), each slot repaid with its own prepayments, the figures
// made whole by `rounding`. A graduated slot must have been computed
// (slot_terms).
PlanSummary plan_summary(int only, const SlotPrepayments& prepayments, Rounding rounding = Rounding::truncate);
// The same with every slot repaid as a variable-rate loan under the rules
// (whose rounding holds); no slot may be graduated or have a step option.
PlanSummary variable_plan_summary(int only, const SlotPrepayments& prepayments, const VariableRules& rules);

// The same with each slot repaid as `repaid` says (slot i with the prepayments
// given it), as variable-rate schedules are summed.
using SlotRepaid = std::function<VariableSchedule(int16_t slot, const std::vector<Prepayment>& prepayments)>;
PlanSummary value_plan_summary(int only, const SlotPrepayments& prepayments, const SlotRepaid& repaid);

// The year-end balances of a schedule, both parts together, from year 0 (the
// principal) to year `years`.
std::vector<double> year_end_balances(const LoanSchedule& s, const LoanTerms& loan, int years);

}  // namespace engine
