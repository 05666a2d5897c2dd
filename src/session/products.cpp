// SPDX-License-Identifier: GPL-2.0-or-later
// A product per loan: how each loan of a plan is sold (fixed, variable, fixed for its first years), repaid as sold.
#include "session/products.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

#include "engine/periods.h"
#include "engine/scenarios.h"

namespace session {

using engine::RateE6;
using engine::RateStage;

std::string product_name(const LoanProduct& p) {
  switch (p.kind) {
    case LoanProduct::Kind::fixed:
      return "fixed";
    case LoanProduct::Kind::variable:
      return "variable";
    case LoanProduct::Kind::fixed_period:
      return "fixed-period:" + std::to_string(p.fixed_years);
  }
  return "";
}

std::string_view review_name(engine::Review r) {
  switch (r) {
    case engine::Review::five_year_cap:
      return "5y125";
    case engine::Review::five_year:
      return "5y";
    case engine::Review::every:
      return "every";
    case engine::Review::half_year:
      return "half-year";
  }
  return "";
}

std::string review_name(const LoanProduct& p) {
  return p.kind == LoanProduct::Kind::fixed ? "none" : std::string(review_name(p.review));
}

namespace {

constexpr RateE6 kPointE6 = 250'000;  // 0.25 %

// How much the points lower the rate of loan year `year`.
RateE6 lowering(int year, int points) {
  if (year <= 5) return std::min(points, 4) * kPointE6;
  if (year <= 10) return std::clamp(points - 4, 0, 4) * kPointE6;
  return 0;
}

// The percent of a RateE6: the same double a plan file's text of it gives.
double percent_of(RateE6 rate) { return static_cast<double>(rate) / 1e6; }

}  // namespace

std::vector<RateStage> stages_with_points(const std::vector<RateStage>& stages, int term, int points) {
  if (points <= 0) return stages;
  std::vector<RateStage> out;
  for (const RateStage& k : stages) {
    const RateE6 rate = engine::rate_e6(k.percent);
    int from = k.first_year;
    while (from <= k.last_year) {
      // The part ends where the lowering next changes, or with the stage.
      int to = from;
      while (to < k.last_year && lowering(to + 1, points) == lowering(from, points)) ++to;
      const RateE6 lowered = std::max<RateE6>(rate - lowering(from, points), 0);
      const int basis = from == k.first_year ? k.basis_years : term - from + 1;
      out.push_back(RateStage{from, to, basis, lowered == rate ? k.percent : percent_of(lowered)});
      from = to + 1;
    }
  }
  return out;
}

engine::VariableSchedule repay_terms(const engine::LoanTerms& loan, const LoanProduct& product,
                                     const engine::VariableRules& rules,
                                     const std::vector<engine::Prepayment>& prepayments) {
  if (product.kind == LoanProduct::Kind::fixed) {
    engine::LoanTerms terms = loan;
    terms.rounding = rules.rounding;
    if (terms.method == engine::Method::level)
      terms.stages = stages_with_points(terms.stages, terms.term, product.points);
    engine::VariableSchedule s;
    s.figures = engine::repay(terms, prepayments);
    // Each month's rate: a level loan's stage of its year, the other methods' first rate.
    s.rates.assign(static_cast<size_t>(terms.term) * 12, engine::rate_e6(terms.stages.front().percent));
    if (terms.method == engine::Method::level) {
      for (const RateStage& k : terms.stages) {
        const RateE6 rate = engine::rate_e6(k.percent);
        for (int m = (k.first_year - 1) * 12; m < std::min(k.last_year, terms.term) * 12; ++m) {
          s.rates[static_cast<size_t>(m)] = rate;
        }
      }
    }
    const auto extras = [&](size_t periods, int per_year) {
      std::vector<engine::VariableExtra> extra(periods);
      for (size_t n = 0; n < periods; ++n) {
        extra[n].rate = s.rates[static_cast<size_t>(engine::period_month(static_cast<int>(n) + 1, per_year) - 1)];
      }
      return extra;
    };
    s.monthly = extras(s.figures.monthly.size(), 12);
    s.bonus = extras(s.figures.bonus.size(), 2);
    return s;
  }
  engine::VariableLoan v = engine::variable_loan(loan, rules);
  const bool screening = v.scenario && v.scenario->lender_rate && product.screening;
  const bool lagged =
      v.scenario && v.scenario->lagged && product.review != engine::Review::half_year && product.lag_months > 0;
  if (screening || lagged) {
    auto own = std::make_shared<engine::PathScenario>(*v.scenario);
    if (screening) own->rate = *product.screening;
    // The lender moves its rate lag_months after the policy rate moves.
    if (lagged) own->moves = engine::lagged_moves(own->moves, product.lag_months);
    v.scenario = std::move(own);
  }
  v.review = product.review;
  v.unpaid = product.unpaid;
  v.fixed_years = product.kind == LoanProduct::Kind::fixed_period ? product.fixed_years : 0;
  v.base_months = product.base_months;
  v.lag_months = product.lag_months;
  if (product.after_period && v.fixed_years > 0) {
    // After the plan's stages and before the rules' changes, which hold over it in the same month.
    const auto at = v.changes.end() - static_cast<std::ptrdiff_t>(rules.changes.size());
    v.changes.insert(at, engine::RateChange{v.fixed_years + 1, 1, *product.after_period});
  }
  v.prepayments = prepayments;
  return engine::repay_variable(v);
}

engine::VariableSchedule repay_slot(int16_t i, const LoanProduct& product, const engine::VariableRules& rules,
                                    const std::vector<engine::Prepayment>& prepayments) {
  engine::LoanTerms terms = engine::slot_terms(i);
  // Equal principal too: its later stages are rate changes, though the planner's own schedule keeps the first rate.
  if (product.kind != LoanProduct::Kind::fixed && terms.method == engine::Method::equal_principal) {
    std::vector<RateStage> stages = engine::slot_stages(i);
    if (!stages.empty()) terms.stages = std::move(stages);
  }
  return repay_terms(terms, product, rules, prepayments);
}

engine::PlanSummary product_plan_summary(int only, const engine::SlotPrepayments& prepayments,
                                         const std::vector<LoanProduct>& products, const engine::VariableRules& rules) {
  return engine::value_plan_summary(only, prepayments, [&](int16_t i, const std::vector<engine::Prepayment>& given) {
    return repay_slot(i, products[static_cast<size_t>(i)], rules, given);
  });
}

}  // namespace session
