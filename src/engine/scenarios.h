// SPDX-License-Identifier: GPL-2.0-or-later
// Rate scenarios: how a named scenario, or one path of the band, moves a variable-rate loan's own rate path.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/variable.h"
#include "plan/rate_history.h"

namespace engine {

// What a scenario does to a loan's rate path (rate_path: its first rate, its later stages, the
// rate changes and the rise). The base rate is the same for every loan; a loan's rate follows
// the base rate's moves from its own.
struct PathScenario {
  // The base rate's move since month 1, month by month (entry 0 is month 1, 0 in every
  // scenario): added to the rate of the month; the months past its end take its last entry.
  std::vector<RateE6> moves;
  // A rate in force from month `from` on (counted from the first instalment's, 1), whatever
  // the path and its moves: the screening scenario's.
  std::optional<RateE6> rate;
  int from = 1;
  // The rate is a screening rate given for want of the loan's own: a loan whose lender gives
  // one takes that instead (session::repay_slot).
  bool lender_rate = false;
  // The moves are the policy rate's: a loan's rate follows each its lender's lag later
  // (session::repay_slot; a half-year review by its base dates and lag, as it takes any move).
  bool lagged = false;
};

// The path as the scenario moves it: each month's rate plus its move, never below 0, then
// from month `from` on the scenario's rate.
void move_path(const PathScenario& s, std::vector<RateE6>& path);

// The moves of a base rate path: each month's rate less the first month's.
std::vector<RateE6> moves_of(const std::vector<RateE6>& base);

// The moves made `lag` months later: none in the first lag months, then month m's in month m + lag.
std::vector<RateE6> lagged_moves(const std::vector<RateE6>& moves, int lag);

// The policy rate rising by steps: by `step` with month `first` (counted from the first
// instalment's, 1) and again every `interval` months, by at most `most` in all (a ceiling on
// the policy rate less its rate today; nothing: no ceiling). The moves are the policy rate's,
// month by month; a loan follows them with its lender's lag (PathScenario::lagged).
struct PolicySteps {
  RateE6 step = 250'000;
  int interval = 12;
  int first = 13;
  std::optional<RateE6> most;
};

// The base rate's moves of `months` months under the steps.
std::vector<RateE6> step_moves(const PolicySteps& steps, int months);

// The month of the first review of a level instalment, counted from the first instalment's:
// instalment 61 (the bonus part's instalment 11 falls in month 66, after it).
inline constexpr int kFirstReviewMonth = 61;

// The months of a history window: 35 years.
inline constexpr int kWindowMonths = 35 * 12;

// The base rate history's moves over `months` months from month `first` (yyyymm): each month's
// rate less the first's; past the series' last month its rate holds. error is empty, or says
// that `first` lies outside the series ("the base rate history runs from 1976.12 to 2026.02,
// not from 1975.01").
struct HistoryMoves {
  std::vector<RateE6> moves;
  std::string error;
};
HistoryMoves history_moves(const plan::RateHistory& history, plan::MonthNumber first, int months);

// The worst window of the base rate history: of the windows of kWindowMonths months that lie
// wholly within the series, the one whose rate rises the most above its first month's (the
// highest month less the first); of equal ones the earliest. Nothing when the series is shorter.
std::optional<plan::MonthNumber> worst_window(const plan::RateHistory& history);

// The last month of a series and its rate: today's, as the history knows it.
struct LastMonth {
  plan::MonthNumber month = 0;
  RateE6 rate = 0;
};
std::optional<LastMonth> last_month(const plan::RateHistory& history, plan::RateSeries series);

}  // namespace engine
