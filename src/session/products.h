// SPDX-License-Identifier: GPL-2.0-or-later
// A product per loan: how each loan of a plan is sold (fixed, variable, fixed for its first years), repaid as sold.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/plan_summary.h"
#include "engine/prepayment.h"
#include "engine/variable.h"

namespace session {

// How one loan of a plan is sold. A plan's loans may each be sold otherwise (a mix, ミックス,
// is two loans of two products; a pair loan two loans at two lenders).
struct LoanProduct {
  enum class Kind {
    fixed,         // 全期間固定: the rate stages as entered, no review
    variable,      // 変動: the rate path, reviewed by the rule
    fixed_period,  // 固定期間選択型: the first rate for fixed_years, then the rate path, reviewed by the rule
  };
  Kind kind = Kind::fixed;
  int fixed_years = 0;  // fixed_period: 1 and more
  engine::Review review = engine::Review::five_year_cap;
  engine::Unpaid unpaid = engine::Unpaid::at_end;
  std::vector<int> base_months = {};  // half_year: the months of the loan year (1-12) of the base dates
  // From a base month (half_year), or from a move of the policy rate (PathScenario::lagged), to the first
  // instalment at its rate.
  int lag_months = 0;
  std::optional<engine::RateE6> after_period = {};  // fixed_period: the rate from the switch on (a lender's), if given
  int points = 0;                                   // fixed: 【フラット35】's points (0-8)
  std::optional<engine::RateE6> screening = {};     // the lender's screening rate (審査金利), if known
};

// "fixed", "variable", "fixed-period:10".
std::string product_name(const LoanProduct& p);
// The review rule as the options name it ("5y125", "5y", "every", "half-year"); "none" for a fixed product.
std::string review_name(const LoanProduct& p);
std::string_view review_name(engine::Review r);

// The largest number of 【フラット35】 points that lower a rate: 4 in years 1-5, 4 more in years 6-10.
inline constexpr int kMostPoints = 8;

// The rate stages of a level loan lowered by 【フラット35】's points: each point 0.25 % for 5
// years, at most 4 points (1.00 %) in years 1-5 and the points above 4 in years 6-10. A stage
// is cut where the lowering changes (year 6 or 11), each part computing its instalment over
// the term left; no rate goes below 0.
std::vector<engine::RateStage> stages_with_points(const std::vector<engine::RateStage>& stages, int term, int points);

// A loan given as values (its terms, its stages as the plan's) repaid as its product sells it, as
// repay_slot repays a slot: the same schedule whatever holds the loan.
engine::VariableSchedule repay_terms(const engine::LoanTerms& loan, const LoanProduct& product,
                                     const engine::VariableRules& rules,
                                     const std::vector<engine::Prepayment>& prepayments);

// Plan slot i (computed: a graduated slot's first-year payment found) repaid as its product sells
// it, with the prepayments, the rate changes, rise and rounding of the rules. A fixed product is
// the plan's own schedule worked as values (repay), each period carrying its stage's rate; the
// others are variable-rate loans (repay_variable) of the slot's stages as rate changes, held over a
// fixed period. Only a level or equal-principal loan without a step option may be other than fixed.
// The rules' scenario moves the variable ones' rate path; a screening rate it gives for want of the
// lender's (PathScenario::lender_rate) is the product's own screening rate when it has one, and moves of
// the policy rate (PathScenario::lagged) come lag_months later but under a half-year review, whose
// base dates and lag take them.
engine::VariableSchedule repay_slot(int16_t i, const LoanProduct& product, const engine::VariableRules& rules,
                                    const std::vector<engine::Prepayment>& prepayments);

// The summary of the plan's slots in use (only slot `only` when it is 0-4), each repaid as
// products[slot] sells it with its own prepayments.
engine::PlanSummary product_plan_summary(int only, const engine::SlotPrepayments& prepayments,
                                         const std::vector<LoanProduct>& products, const engine::VariableRules& rules);

}  // namespace session
