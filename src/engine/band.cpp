// SPDX-License-Identifier: GPL-2.0-or-later
// The band: every path of the base rate through the plan's loans, a few figures of each kept.
#include "engine/band.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

#include "engine/amount.h"
#include "engine/calendar.h"
#include "engine/periods.h"
#include "engine/scenarios.h"

namespace engine {

std::span<int64_t> BandFigures::column(BandFigure f, int year) {
  const size_t at = (static_cast<size_t>(f) * static_cast<size_t>(years) + static_cast<size_t>(year - 1)) *
                    static_cast<size_t>(paths);
  return std::span<int64_t>(yearly).subspan(at, static_cast<size_t>(paths));
}

std::span<int64_t> BandFigures::month_column(BandMonthFigure f, int month) {
  const size_t at = (static_cast<size_t>(f) * 12 + static_cast<size_t>(month - 1)) * static_cast<size_t>(paths);
  return std::span<int64_t>(monthly).subspan(at, static_cast<size_t>(paths));
}

namespace {

bool carries(const std::vector<VariableExtra>& part) {
  return std::any_of(part.begin(), part.end(), [](const VariableExtra& e) { return e.unpaid > 0; });
}

// Of a part's periods, period n (1-based), or nothing past its end.
template <class T>
const T* period_of(const std::vector<T>& part, int n) {
  return n >= 1 && static_cast<size_t>(n) <= part.size() ? &part[static_cast<size_t>(n - 1)] : nullptr;
}

// Adds month m (1-12) of loan year `year` of the schedule to path p's month figures.
void add_month(BandFigures& out, const VariableSchedule& s, int year, int m, size_t p) {
  const int n = month_number(year, m);
  // The bonus instalment of the month (months 6 and 12), and the last one paid by its end.
  const int bonus = n % kMonthsPerBonus == 0 ? n / kMonthsPerBonus : 0;
  const int last_bonus = n / kMonthsPerBonus;
  double paid = 0, unpaid = 0;
  if (const Period* f = period_of(s.figures.monthly, n)) paid += f->payment;
  if (const Period* f = period_of(s.figures.bonus, bonus)) paid += f->payment;
  if (const VariableExtra* x = period_of(s.monthly, n)) unpaid += x->unpaid;
  if (const VariableExtra* x = period_of(s.bonus, last_bonus)) unpaid += x->unpaid;
  out.month_column(BandMonthFigure::payment, m)[p] += int45(paid);
  out.month_column(BandMonthFigure::balance, m)[p] += int45(balance_after(s.figures, n));
  out.month_column(BandMonthFigure::unpaid_interest, m)[p] += int45(unpaid);
}

}  // namespace

BandRepay repay_loans(std::vector<VariableLoan> loans) {
  return [loans = std::move(loans)](size_t k, const std::shared_ptr<const PathScenario>& path) mutable {
    loans[k].scenario = path;
    return repay_variable(loans[k]);
  };
}

BandFigures band_figures(const BandQuery& q) {
  BandFigures out;
  for (const int term : q.terms) out.years = std::max(out.years, term);
  out.paths = std::max(q.paths, 0);
  const size_t paths = static_cast<size_t>(out.paths);
  const int months = out.years * 12;
  out.yearly.assign(static_cast<size_t>(kBandFigures) * static_cast<size_t>(out.years) * paths, 0);
  out.total_paid.assign(paths, 0);
  out.total_interest.assign(paths, 0);
  out.peak_year.assign(paths, 0);
  out.carried.assign(paths, 0);
  if (q.credit) out.net_of_credit.assign(paths, 0);
  if (q.month_year > 0) out.monthly.assign(static_cast<size_t>(kBandMonthFigures) * 12 * paths, 0);

  // One scenario for every loan, its moves those of the path in hand.
  const auto scenario = std::make_shared<PathScenario>();
  std::vector<double> month_paid(static_cast<size_t>(months));
  std::vector<int64_t> year_paid(static_cast<size_t>(out.years));
  // The schedules of the path in hand, for its credit: never kept past it.
  std::vector<VariableSchedule> path_loans(q.credit ? q.terms.size() : 0);
  for (size_t p = 0; p < paths; ++p) {
    scenario->moves = moves_of(model_rate_path(q.model, q.today, q.seed, static_cast<uint32_t>(p), months));
    std::fill(month_paid.begin(), month_paid.end(), 0.0);
    std::fill(year_paid.begin(), year_paid.end(), 0);
    for (size_t k = 0; k < q.terms.size(); ++k) {
      const int term = q.terms[k];
      VariableSchedule s = q.repay(k, scenario);
      for (size_t m = 0; m < s.figures.monthly.size(); ++m) month_paid[m] += s.figures.monthly[m].payment;
      const LoanTotals t = totals(s.figures);
      out.total_paid[p] += int45(t.total_paid);
      out.total_interest[p] += int45(t.total_interest);
      if (carries(s.monthly) || carries(s.bonus)) out.carried[p] = 1;
      for (int y = 1; y <= term; ++y) {
        const Period f = year_figures(s.figures, y);
        const double unpaid = s.monthly[static_cast<size_t>(month_number(y, 12) - 1)].unpaid +
                              s.bonus[static_cast<size_t>(bonus_number(y, 12) - 1)].unpaid;
        year_paid[static_cast<size_t>(y - 1)] += int45(f.payment);
        out.column(BandFigure::balance, y)[p] += int45(f.balance);
        out.column(BandFigure::unpaid_interest, y)[p] += int45(unpaid);
      }
      if (q.month_year >= 1 && q.month_year <= term) {
        for (int m = 1; m <= 12; ++m) add_month(out, s, q.month_year, m, p);
      }
      if (q.credit) path_loans[k] = std::move(s);
    }
    if (q.credit) out.net_of_credit[p] = out.total_paid[p] - q.credit(path_loans);
    for (int y = 1; y <= out.years; ++y) {
      const auto first = month_paid.begin() + (y - 1) * 12;
      out.column(BandFigure::highest_monthly, y)[p] = int45(*std::max_element(first, first + 12));
      out.column(BandFigure::payment, y)[p] = year_paid[static_cast<size_t>(y - 1)];
      out.peak_year[p] = std::max(out.peak_year[p], year_paid[static_cast<size_t>(y - 1)]);
    }
  }
  return out;
}

int64_t nearest_rank(std::span<const int64_t> sorted, int percent) {
  const size_t n = sorted.size();
  const size_t rank = std::max<size_t>((static_cast<size_t>(percent) * n + 99) / 100, 1);
  return sorted[std::min(rank, n) - 1];
}

}  // namespace engine
