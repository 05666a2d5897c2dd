// SPDX-License-Identifier: GPL-2.0-or-later
// The optimiser: the plans a buyer can choose over a grid (lenders, term, bonus share, fixed share,
// prepayment year), each repaid by the exact yen schedule over a set of rate paths, searched by
// branch and bound for the cheapest that meet the limits. A query of values in, ranked plans out.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/calendar.h"
#include "engine/scenarios.h"
#include "engine/tax_credit.h"
#include "engine/variable.h"
#include "plan/lender_table.h"
#include "plan/tax_credit_table.h"
#include "session/products.h"

namespace optimise {

// A candidate: a lender's product as a part of the plan takes it.
struct Candidate {
  std::string lender;                        // the row's lender (三菱UFJ銀行)
  std::string product;                       // the row's product (variable, fixed, fixed-period:10)
  session::LoanProduct sold;                 // how the part is repaid: kind, review, lag, carried interest
  engine::RateE6 rate = 0;                   // the part's rate today
  std::optional<engine::RateE6> screening;   // 審査金利; none: the screening takes the part's own rate
  std::vector<plan::BurdenBand> burden;      // the screening's burden bands; none known: not screened by them
  std::optional<plan::PercentE6> fee_share;  // the fee on drawing, a share of the part (融資手数料)
  int64_t fee_yen = 0;                       // and an amount
  bool fixed() const { return sold.kind == session::LoanProduct::Kind::fixed; }
};

enum class Objective { mean, p90 };

// What the search is asked. Amounts in yen; shares in whole percent.
struct Query {
  int64_t need_yen = 0;                    // the amount needed (whole 万)
  int64_t income_yen = 0;                  // the household's income (one borrower's, or two added up)
  int max_term = 35;                       // the term ends by the end age: no term above this
  std::optional<int64_t> burden_limit_e4;  // the limit of the burden in 10^-4 %; none: the parts' rows' bands
  int64_t risk_e4 = 100'000;               // the share of paths allowed over the limit, 10^-4 % (10 %)
  int64_t savings_yen = 0;                 // cash for the prepayment; 0: none
  std::vector<Candidate> candidates;
  std::vector<int> terms, bonus_shares, fixed_shares, prepay_years;  // prepay_years empty: no prepayment
  // The rate paths: the named scenarios' first, then the band's paths (moves_of the model's path p).
  std::vector<std::shared_ptr<const engine::PathScenario>> paths;
  engine::VariableRules rules;  // rounding and the like; its scenario is each path in turn
  // The tax credit (none: not asked): the query (its salary, taxes and home), the table, the first instalment.
  struct Credit {
    engine::CreditQuery query;
    plan::CreditTable table;
    engine::YearMonth start;
  };
  std::optional<Credit> credit;
  Objective objective = Objective::mean;
  int top = 5;
  int jobs = 1;  // threads over the paths of a part; the same result for any number
};

// One part of a plan: a candidate lending a share of the need.
struct Part {
  int candidate = -1;  // index into Query::candidates
  int64_t amount_yen = 0;
  int64_t bonus_yen = 0;  // of it, repaid by bonus instalments
  bool prepaid = false;   // the prepayment goes to this part
};

struct Plan {
  // Part 0 is the one whose rate moves with the paths (variable, fixed-period), part 1 the fixed one;
  // a part without a candidate is not in the plan (fixed share 0 or 100).
  Part parts[2];
  int term = 0, bonus_share = 0, fixed_share = 0;
  int prepay_year = 0;  // 0: no prepayment
  int64_t prepay_yen = 0;
};

// A plan's figures: those that running it alone over the same paths gives.
struct Figures {
  int64_t total_mean = 0;     // of each path's total paid + fees - the credit, the mean to the yen (halves up)
  int64_t total_p90 = 0;      // its nearest-rank 90th percentile
  int64_t peak_year_p90 = 0;  // of each path's highest year of instalments
  int64_t over_limit = 0;     // paths with a year above the limit
  int64_t paths = 0;
  int64_t limit_e4 = 0;  // the limit the plan is held to; 0: none
  int64_t fees = 0;
  std::optional<int64_t> credit;  // the tax credit (of the plan at today's rates)
  int64_t total_sum = 0;          // the sum the mean is of, which ranks plans by the mean exactly
};

// A constraint that stops a plan: its kind and figure.
struct Binding {
  enum class Kind { none, shortest_term, screening, burden };
  Kind kind = Kind::none;
  int64_t value = 0;   // shortest_term: the term; screening: the screening rate, 10^-6 %; burden: the limit, 10^-4 %
  int percentile = 0;  // burden: the percentile of the paths held to the limit
};
// As the rows say it: "terms from 20", "screening at 3.5 %", "burden p90 at 35 %", or empty.
std::string binding_text(const Binding& b);

// Why the search found nothing: no plan in the grid, none passing the screening, none within the
// limits; with the first plan's constraint.
struct Nothing {
  enum class Why { none, empty_grid, screening, limits };
  Why why = Why::none;
  Binding first;
};
// As a message says it ("no plan passes the lenders' screening (the first refused: screening at 3.5 %)").
std::string nothing_text(const Nothing& n);

struct Ranked {
  Plan plan;
  Figures figures;
  std::string binding;  // binding_text(constraint)
  Binding constraint;   // the constraint that stops a cheaper plan next to it, or none
};

struct Result {
  std::vector<Ranked> plans;  // cheapest first, at most top
  std::string nothing;        // nothing_text(why_nothing): empty, or why no plan meets the limits
  Nothing why_nothing;
  bool cancelled = false;
  int64_t grid = 0;        // plans of the grid
  int64_t evaluated = 0;   // parts repaid over every path
  int64_t exhaustive = 0;  // parts an exhaustive search repays over every path
};

// The search. `progress` (may be empty) is called now and then with the parts repaid so far
// and the number an exhaustive search would repay; `cancel` (may be null) ends the search early,
// with what it has found so far and cancelled set.
using Progress = std::function<void(int64_t done, int64_t most)>;
Result search(const Query& q, const Progress& progress = {}, const std::atomic<bool>* cancel = nullptr);

// Every plan of the grid evaluated, nothing cut: the search's reference.
Result exhaustive(const Query& q);

// The plans of the grid, in the order the search ranks ties by; plans whose grid point holds no
// plan (a fixed share without a fixed candidate) are left out.
std::vector<Plan> grid_plans(const Query& q);

// The figures of one plan over the query's paths, computed alone.
Figures figures_of(const Query& q, const Plan& p);

// The loan terms of a part as a level loan (one rate stage over the term).
engine::LoanTerms part_terms(const Query& q, const Plan& p, const Part& part);

// The screening: nothing, or the constraint the plan fails (screening, at the rate screened).
std::optional<Binding> screening_fails(const Query& q, const Plan& p);

// The burden band of a row for an income: the share of the band the income falls in; none without bands.
std::optional<plan::PercentE6> band_share(const std::vector<plan::BurdenBand>& bands, int64_t income_yen);

}  // namespace optimise
