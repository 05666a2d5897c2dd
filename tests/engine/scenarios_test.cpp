// SPDX-License-Identifier: GPL-2.0-or-later
// Rate scenarios: a path moved by the base rate's moves, the policy rate's steps, the history's
// windows and its worst one, and a variable-rate loan repaid under a scenario.
#include "engine/scenarios.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace {

using engine::PathScenario;
using engine::RateE6;

// A history of 37 years: 6 % for half a year, 5 % to 1989, a year at 7 %, 3 % to mid-2016, then 3.5 %.
constexpr const char* kHistory =
    "series,from,to,rate,status,source,checked,note\n"
    "base,1980.01,1980.06,6.00,confirmed,http://example.org/a,2027-01-04,a\n"
    "base,1980.07,1989.12,5.00,confirmed,http://example.org/a,2027-01-04,a\n"
    "base,1990.01,1990.12,7.00,confirmed,http://example.org/a,2027-01-04,a\n"
    "base,1991.01,2016.06,3.00,confirmed,http://example.org/a,2027-01-04,a\n"
    "base,2016.07,2016.12,3.50,confirmed,http://example.org/a,2027-01-04,a\n"
    "policy,1980.01,2016.11,0.50,confirmed,http://example.org/a,2027-01-04,a\n";

plan::RateHistory history(const char* text = kHistory) {
  const plan::RateHistoryRead read = plan::parse_rate_history(text, "history.csv");
  EXPECT_EQ(read.error, "");
  return read.history;
}

plan::MonthNumber month(const char* text) { return plan::month_number(text).value(); }

PathScenario moving(std::vector<RateE6> moves) {
  PathScenario s;
  s.moves = std::move(moves);
  return s;
}

PathScenario rate_from(RateE6 rate, int from) {
  PathScenario s;
  s.rate = rate;
  s.from = from;
  return s;
}

TEST(MovePath, EachMonthTakesItsMoveThePathsLastMoveHoldsAndNoRateGoesBelowZero) {
  struct Case {
    const char* what;
    PathScenario scenario;
    std::vector<RateE6> path, moved;
  };
  const Case cases[] = {
      {"no moves: the path as it was", {}, {1'000'000, 2'000'000}, {1'000'000, 2'000'000}},
      {"a move a month",
       moving({0, 250'000, -500'000}),
       {1'000'000, 1'000'000, 2'000'000},
       {1'000'000, 1'250'000, 1'500'000}},
      {"past the moves' end their last holds",
       moving({0, 300'000}),
       {1'000'000, 1'000'000, 1'000'000},
       {1'000'000, 1'300'000, 1'300'000}},
      {"never below 0", moving({0, -1'500'000}), {1'000'000, 1'000'000}, {1'000'000, 0}},
      {"a rate from month 3 on",
       rate_from(3'500'000, 3),
       {1'000'000, 1'000'000, 1'200'000, 1'000'000},
       {1'000'000, 1'000'000, 3'500'000, 3'500'000}},
  };
  for (const Case& c : cases) {
    std::vector<RateE6> path = c.path;
    engine::move_path(c.scenario, path);
    EXPECT_EQ(path, c.moved) << c.what;
  }
}

TEST(StepMoves, ThePolicyRateRisesByItsStepEveryIntervalUpToItsCeiling) {
  struct Case {
    const char* what;
    engine::PolicySteps steps;
    std::vector<std::pair<int, RateE6>> months;  // month (from 1) and its move
  };
  const Case cases[] = {
      {"+0.25 a year from month 13",
       {250'000, 12, 13, std::nullopt},
       {{1, 0}, {12, 0}, {13, 250'000}, {24, 250'000}, {25, 500'000}, {420, 8'500'000}}},
      {"+0.5 every 6 months from month 1", {500'000, 6, 1, std::nullopt}, {{1, 500'000}, {6, 500'000}, {7, 1'000'000}}},
      {"at most 0.6 in all", {250'000, 12, 13, 600'000}, {{13, 250'000}, {25, 500'000}, {37, 600'000}, {420, 600'000}}},
      {"a ceiling below today's policy rate: no rise", {250'000, 12, 13, -100'000}, {{13, 0}, {420, 0}}},
  };
  for (const Case& c : cases) {
    const std::vector<RateE6> moves = engine::step_moves(c.steps, 420);
    ASSERT_EQ(moves.size(), 420u) << c.what;
    for (const auto& [m, move] : c.months)
      EXPECT_EQ(moves[static_cast<size_t>(m - 1)], move) << c.what << " month " << m;
  }
}

TEST(LaggedMoves, EachMoveComesLagMonthsLaterNoneBeforeTheLengthKept) {
  const std::vector<RateE6> moves = {0, 0, 250'000, 250'000, 500'000, 500'000};
  struct Case {
    int lag;
    std::vector<RateE6> lagged;
  };
  for (const Case& c : {Case{0, moves}, Case{1, {0, 0, 0, 250'000, 250'000, 500'000}},
                        Case{3, {0, 0, 0, 0, 0, 250'000}}, Case{6, {0, 0, 0, 0, 0, 0}}, Case{-2, moves}}) {
    EXPECT_EQ(engine::lagged_moves(moves, c.lag), c.lagged) << "lag " << c.lag;
  }
}

TEST(HistoryMoves, TheMonthsFromTheStartLessTheFirstTheLastHoldingPastTheEnd) {
  const plan::RateHistory h = history();
  const engine::HistoryMoves from_1989 = engine::history_moves(h, month("1989.12"), 14);
  EXPECT_EQ(from_1989.error, "");
  std::vector<RateE6> expected(14, 2'000'000);
  expected[0] = 0;
  expected[13] = -2'000'000;  // 1991.01 at 3 %
  EXPECT_EQ(from_1989.moves, expected);

  const engine::HistoryMoves at_end = engine::history_moves(h, month("2016.06"), 12);
  EXPECT_EQ(at_end.error, "");
  std::vector<RateE6> held(12, 500'000);
  held[0] = 0;
  EXPECT_EQ(at_end.moves, held) << "3.5 % from 2016.07, held past 2016.12";
}

TEST(HistoryMoves, AStartOutsideTheSeriesIsRefusedSayingWhereItRuns) {
  const plan::RateHistory h = history();
  for (const char* start : {"1979.12", "2017.01"}) {
    const engine::HistoryMoves m = engine::history_moves(h, month(start), 420);
    EXPECT_EQ(m.error, std::string("the base rate history runs from 1980.01 to 2016.12, not from ") + start);
    EXPECT_TRUE(m.moves.empty());
  }
}

TEST(WorstWindow, TheThirtyFiveYearsThatRiseMostAboveTheirFirstMonthTheEarliestOfEqualOnes) {
  // Windows start from 1980.01 to 1982.01: from 6 % the rise to 7 % is 1; from 5 % it is 2,
  // first in 1980.07.
  EXPECT_EQ(engine::worst_window(history()), month("1980.07"));
  const char* short_history =
      "series,from,to,rate,status,source,checked,note\n"
      "base,1980.01,2014.11,3.00,confirmed,http://example.org/a,2027-01-04,a\n";
  EXPECT_EQ(engine::worst_window(history(short_history)), std::nullopt) << "419 months hold no window";
}

// docs/behaviour.md and docs/rate_history.md name the shipped history's worst window.
TEST(WorstWindow, TheShippedHistorysIsDecember1986) {
  std::string text;
  ASSERT_TRUE(platform::read_file(LOAN_SOURCE_DIR "/data/rate_history.csv", text, platform::kTextFileBound));
  const plan::RateHistoryRead read = plan::parse_rate_history(text, "rate_history.csv");
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(engine::worst_window(read.history), month("1986.12"));
}

TEST(LastMonth, EachSeriesLastMonthAndItsRate) {
  const plan::RateHistory h = history();
  const auto base = engine::last_month(h, plan::RateSeries::base);
  ASSERT_TRUE(base);
  EXPECT_EQ(base->month, month("2016.12"));
  EXPECT_EQ(base->rate, 3'500'000);
  const auto policy = engine::last_month(h, plan::RateSeries::policy);
  ASSERT_TRUE(policy);
  EXPECT_EQ(policy->month, month("2016.11"));
  EXPECT_EQ(policy->rate, 500'000);
}

// A scenario moves the loan's own path: its first rate, its rate changes and its rise.
TEST(ScenarioLoan, TheScenarioMovesTheLoansOwnPathAndItsScheduleIsThatOfThePathMoved) {
  engine::VariableLoan loan;
  loan.term = 10;
  loan.monthly = 20'000'000;
  loan.start_rate = 1'000'000;
  loan.changes = {{3, 1, 1'500'000}};
  loan.rise = engine::RateRise{100'000, 5, std::nullopt};
  const std::vector<RateE6> own = engine::rate_path(loan);

  engine::VariableLoan moved = loan;
  moved.scenario = std::make_shared<const PathScenario>(moving(engine::step_moves({250'000, 12, 13, 500'000}, 120)));
  const std::vector<RateE6> path = engine::rate_path(moved);
  ASSERT_EQ(path.size(), own.size());
  for (size_t m = 0; m < own.size(); ++m) {
    EXPECT_EQ(path[m], own[m] + (m < 12 ? 0 : m < 24 ? 250'000 : 500'000)) << "month " << m + 1;
  }

  // The same schedule as the loan given the moved path as its rate changes.
  engine::VariableLoan changed = loan;
  changed.rise.reset();
  changed.changes.clear();
  for (size_t m = 1; m < path.size(); ++m) {
    if (path[m] != path[m - 1])
      changed.changes.push_back({static_cast<int>(m / 12) + 1, static_cast<int>(m % 12) + 1, path[m]});
  }
  const engine::VariableSchedule a = engine::repay_variable(moved);
  const engine::VariableSchedule b = engine::repay_variable(changed);
  EXPECT_EQ(a.rates, b.rates);
  for (int y = 1; y <= loan.term; ++y) {
    const engine::VariableRow ra = engine::year_row(a, y), rb = engine::year_row(b, y);
    EXPECT_EQ(ra.figures.payment, rb.figures.payment) << "year " << y;
    EXPECT_EQ(ra.figures.balance, rb.figures.balance) << "year " << y;
  }
}

}  // namespace
