// SPDX-License-Identifier: GPL-2.0-or-later
// The band: a plan's variable-rate loans repaid over many paths of the base rate, a few figures of
// each path kept year by year (never its schedules), and their percentiles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/rate_model.h"
#include "engine/variable.h"

namespace engine {

// The most paths a band takes.
inline constexpr int kMostPaths = 100'000;

struct PathScenario;

// Loan `loan` (0-based) of the plan repaid with its rate path moved by `path` (a path of the base
// rate as a scenario: engine/scenarios.h), its prepayments included.
using BandRepay = std::function<VariableSchedule(size_t loan, const std::shared_ptr<const PathScenario>& path)>;

// The tax credit a path's loans give, in yen, from their schedules (loan k's at k): engine/tax_credit.h's.
using BandCredit = std::function<int64_t(std::span<const VariableSchedule> loans)>;

struct BandQuery {
  std::vector<int> terms;  // each loan's term in years
  BandRepay repay;
  RateModel model;
  RateE6 today = 0;  // today's base rate: the first month of every path
  uint64_t seed = 0;
  int paths = 1000;
  BandCredit credit;   // nothing: no credit
  int month_year = 0;  // a loan year whose months are kept (1 to the longest term); 0: none
};

// The repayment of variable-rate loans (each with its prepayments): repay_variable, the path as its scenario.
BandRepay repay_loans(std::vector<VariableLoan> loans);

// The figures kept of each year of each path, the loans added up.
enum class BandFigure {
  highest_monthly,  // the highest monthly instalment of the year (the loans' instalments of a month added up)
  payment,          // the year's instalments (prepayments not counted)
  balance,          // the balance at the year's end
  unpaid_interest,  // the interest carried at the year's end
};
inline constexpr int kBandFigures = 4;

// The figures kept of each month of the query's month_year, the loans added up.
enum class BandMonthFigure {
  payment,          // the month's instalments, the bonus instalment that falls with it included (prepayments not)
  balance,          // the balance after them
  unpaid_interest,  // the interest carried after them
};
inline constexpr int kBandMonthFigures = 3;

struct BandFigures {
  int years = 0;  // the longest loan's term
  int paths = 0;
  // Yen: figure f of year y (1-based) of path p at [(f × years + y − 1) × paths + p].
  std::vector<int64_t> yearly;
  // Of each path, yen: every instalment and prepayment, the interest, and the highest year's instalments.
  std::vector<int64_t> total_paid, total_interest, peak_year;
  std::vector<uint8_t> carried;  // whether it carried unpaid interest after any instalment
  // With the credit, of each path, yen: total_paid less the credit its year-end balances give.
  std::vector<int64_t> net_of_credit;
  // With month_year, yen: figure f of month m (1-12) of that year of path p at [(f × 12 + m − 1) × paths + p].
  std::vector<int64_t> monthly;

  std::span<int64_t> column(BandFigure f, int year);
  std::span<int64_t> month_column(BandMonthFigure f, int month);
};

// Path p (0-based) is the model's path p under the seed (model_rate_path from today's base
// rate), the same for every plan of a call: two plans are compared on the same paths.
BandFigures band_figures(const BandQuery& q);

// The percentile of values sorted from the smallest by the nearest rank: the k-th smallest for
// k = ⌈percent × n / 100⌉, the smallest for percent 0 (n ≥ 1, percent 0-100).
int64_t nearest_rank(std::span<const int64_t> sorted, int percent);

}  // namespace engine
