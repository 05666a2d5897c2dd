// SPDX-License-Identifier: GPL-2.0-or-later
// The plan summary: each slot's totals and the plan's, method names and the burden ratio.
#include "engine/plan_summary.h"

#include <algorithm>
#include <cstdlib>

#include "plan/plan.h"

namespace engine {

std::string method_name(int16_t method, int16_t step) {
  switch (method) {
    case 1:
      return step == 2 ? "level_step" : step == 3 ? "level_yutori" : "level";
    case 2:
      return "equal_principal";
    case 3:
      return "graduated";
    default:
      return "";
  }
}

std::string burden_pct(int64_t first_year_total, int64_t income_yen) {
  // Hundredths of a percent: total x 10,000 / income, rounded half up on its magnitude.
  const int64_t magnitude = std::llabs(first_year_total);
  const int64_t hundredths = (2 * magnitude * 10000 + income_yen) / (2 * income_yen);
  const int64_t cents = hundredths % 100;
  return std::string(first_year_total < 0 && hundredths != 0 ? "-" : "") + std::to_string(hundredths / 100) +
         (cents < 10 ? ".0" : ".") + std::to_string(cents);
}

void add_totals(LoanTotals& sum, const LoanTotals& t) {
  sum.first_monthly += t.first_monthly;
  sum.first_bonus += t.first_bonus;
  sum.first_year_total += t.first_year_total;
  sum.total_paid += t.total_paid;
  sum.total_interest += t.total_interest;
  sum.months = std::max(sum.months, t.months);
  sum.last_year = std::max(sum.last_year, t.last_year);
  sum.last_month = std::max(sum.last_month, t.last_month);
}

namespace {

bool summed(int only, int16_t i) { return plan::iexist[i] != 0 && !(only >= 0 && only < plan::kSlots && i != only); }

}  // namespace

PlanSummary plan_summary(int only, const SlotPrepayments& prepayments, Rounding rounding) {
  PlanSummary plan;
  for (int16_t i = 0; i < plan::kSlots; ++i) {
    if (!summed(only, i)) continue;
    const std::vector<Prepayment>& own = prepayments[static_cast<size_t>(i)];
    LoanTerms terms = slot_terms(i);
    terms.rounding = rounding;
    SlotSummary slot;
    slot.slot = i;
    slot.amount = terms.monthly + terms.bonus;
    slot.before = totals(repay(terms, {}));
    slot.now = own.empty() ? slot.before : totals(repay(terms, own));
    add_totals(plan.now, slot.now);
    add_totals(plan.before, slot.before);
    plan.amount += slot.amount;
    plan.slots.push_back(slot);
  }
  return plan;
}

PlanSummary variable_plan_summary(int only, const SlotPrepayments& prepayments, const VariableRules& rules) {
  return value_plan_summary(only, prepayments, [&rules](int16_t i, const std::vector<Prepayment>& given) {
    VariableLoan loan = slot_variable_loan(i, rules);
    loan.prepayments = given;
    return repay_variable(loan);
  });
}

PlanSummary value_plan_summary(int only, const SlotPrepayments& prepayments, const SlotRepaid& repaid) {
  PlanSummary plan;
  std::vector<double> plan_monthly;  // the plan's monthly instalments, month by month
  for (int16_t i = 0; i < plan::kSlots; ++i) {
    if (!summed(only, i)) continue;
    const std::vector<Prepayment>& own = prepayments[static_cast<size_t>(i)];
    SlotSummary slot;
    slot.slot = i;
    const VariableSchedule s = repaid(i, own);
    slot.before = own.empty() ? totals(s.figures) : totals(repaid(i, {}).figures);
    const LoanTerms terms = slot_terms(i);
    slot.amount = terms.monthly + terms.bonus;
    const VariableTotals t = variable_totals(s);
    slot.now = t.loan;
    slot.last_instalment = t.last_instalment;
    slot.unpaid_settled = t.unpaid_settled;
    slot.highest_monthly = t.highest_monthly;
    slot.highest_regular = t.highest_regular;
    if (plan_monthly.size() < s.figures.monthly.size()) plan_monthly.resize(s.figures.monthly.size());
    for (size_t m = 0; m < s.figures.monthly.size(); ++m) plan_monthly[m] += s.figures.monthly[m].payment;
    add_totals(plan.now, slot.now);
    add_totals(plan.before, slot.before);
    plan.amount += slot.amount;
    plan.unpaid_settled += slot.unpaid_settled;
    plan.slots.push_back(slot);
  }
  for (const double paid : plan_monthly) plan.highest_monthly = std::max(plan.highest_monthly, paid);
  for (auto m = plan_monthly.rbegin(); m != plan_monthly.rend() && plan.last_instalment == 0; ++m) {
    plan.last_instalment = *m;
  }
  return plan;
}

std::vector<double> year_end_balances(const LoanSchedule& s, const LoanTerms& loan, int years) {
  std::vector<double> balances{loan.monthly + loan.bonus};
  for (int y = 1; y <= years; ++y) balances.push_back(year_figures(s, y).balance);
  return balances;
}

}  // namespace engine
