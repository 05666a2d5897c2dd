// SPDX-License-Identifier: GPL-2.0-or-later
// Rate scenarios: the moves of the base rate they make and how a loan's rate path follows them.
#include "engine/scenarios.h"

#include <algorithm>
#include <cstddef>

namespace engine {

void move_path(const PathScenario& s, std::vector<RateE6>& path) {
  if (!s.moves.empty()) {
    for (size_t m = 0; m < path.size(); ++m) {
      const RateE6 move = s.moves[std::min(m, s.moves.size() - 1)];
      path[m] = std::max<RateE6>(path[m] + move, 0);
    }
  }
  if (s.rate) {
    for (size_t m = static_cast<size_t>(std::max(s.from - 1, 0)); m < path.size(); ++m) path[m] = *s.rate;
  }
}

std::vector<RateE6> moves_of(const std::vector<RateE6>& base) {
  std::vector<RateE6> moves;
  moves.reserve(base.size());
  for (const RateE6 rate : base) moves.push_back(rate - base.front());
  return moves;
}

std::vector<RateE6> lagged_moves(const std::vector<RateE6>& moves, int lag) {
  std::vector<RateE6> out(moves.size(), 0);
  const size_t by = static_cast<size_t>(std::max(lag, 0));
  for (size_t m = by; m < moves.size(); ++m) out[m] = moves[m - by];
  return out;
}

std::vector<RateE6> step_moves(const PolicySteps& steps, int months) {
  std::vector<RateE6> moves(static_cast<size_t>(std::max(months, 0)), 0);
  for (int m = steps.first; m <= months; m += steps.interval) {
    for (size_t n = static_cast<size_t>(m - 1); n < moves.size(); ++n) {
      RateE6 next = moves[n] + steps.step;
      if (steps.most) next = std::min(next, std::max<RateE6>(*steps.most, 0));
      moves[n] = next;
    }
  }
  return moves;
}

HistoryMoves history_moves(const plan::RateHistory& history, plan::MonthNumber first, int months) {
  HistoryMoves out;
  const std::optional<plan::MonthRange> range = series_months(history, plan::RateSeries::base);
  if (range && (first < range->first || first > range->last)) {
    out.error = "the base rate history runs from " + plan::month_text(range->first) + " to " +
                plan::month_text(range->last) + ", not from " + plan::month_text(first);
    return out;
  }
  // The months the series has of the window; the rest hold its last month's rate.
  plan::MonthNumber last = first;
  for (int n = 1; n < months && range && last < range->last; ++n) last = plan::next_month(last);
  const plan::MonthlyRates rates = plan::monthly_rates(history, plan::RateSeries::base, first, last);
  if (!rates.error.empty()) {
    out.error = rates.error;
    return out;
  }
  std::vector<RateE6> base;
  base.reserve(static_cast<size_t>(months));
  for (const plan::MonthRate& m : rates.months) base.push_back(m.rate);
  base.resize(static_cast<size_t>(std::max(months, 1)), base.back());
  out.moves = moves_of(base);
  return out;
}

std::optional<plan::MonthNumber> worst_window(const plan::RateHistory& history) {
  const std::optional<plan::MonthRange> range = series_months(history, plan::RateSeries::base);
  if (!range) return std::nullopt;
  const plan::MonthlyRates all = plan::monthly_rates(history, plan::RateSeries::base, range->first, range->last);
  const size_t window = static_cast<size_t>(kWindowMonths);
  if (!all.error.empty() || all.months.size() < window) return std::nullopt;
  std::optional<plan::MonthNumber> worst;
  RateE6 worst_rise = 0;
  for (size_t start = 0; start + window <= all.months.size(); ++start) {
    RateE6 highest = all.months[start].rate;
    for (size_t m = start; m < start + window; ++m) highest = std::max(highest, all.months[m].rate);
    const RateE6 rise = highest - all.months[start].rate;
    if (!worst || rise > worst_rise) {
      worst = all.months[start].month;
      worst_rise = rise;
    }
  }
  return worst;
}

std::optional<LastMonth> last_month(const plan::RateHistory& history, plan::RateSeries series) {
  const std::optional<plan::MonthRange> range = series_months(history, series);
  if (!range) return std::nullopt;
  const plan::MonthlyRates m = plan::monthly_rates(history, series, range->last, range->last);
  if (!m.error.empty() || m.months.empty()) return std::nullopt;
  return LastMonth{range->last, m.months.front().rate};
}

}  // namespace engine
