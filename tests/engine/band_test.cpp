// SPDX-License-Identifier: GPL-2.0-or-later
// The band: nearest-rank percentiles, each path's figures those of the loans repaid on the model's
// path, the same path for every plan, and a band without volatility the loans' own schedules.
#include "engine/band.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "engine/amount.h"
#include "engine/calendar.h"
#include "engine/periods.h"
#include "engine/scenarios.h"

namespace {

using engine::BandFigure;
using engine::RateE6;
using engine::VariableLoan;

TEST(NearestRank, TheKthSmallestForKThePercentOfTheCountRoundedUpTheSmallestForZero) {
  const std::vector<int64_t> ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  struct Case {
    int percent;
    int64_t value;
  };
  for (const Case c : {Case{0, 1}, {1, 1}, {10, 1}, {11, 2}, {50, 5}, {51, 6}, {90, 9}, {91, 10}, {100, 10}}) {
    EXPECT_EQ(engine::nearest_rank(ten, c.percent), c.value) << "p" << c.percent;
  }
  const std::vector<int64_t> one = {7};
  for (const int p : {0, 50, 100}) EXPECT_EQ(engine::nearest_rank(one, p), 7) << "p" << p;
}

// A level loan with a bonus part and an equal-principal one of another term.
std::vector<VariableLoan> two_loans() {
  VariableLoan a;
  a.term = 35;
  a.monthly = 25'000'000;
  a.bonus = 5'000'000;
  a.start_rate = 700'000;
  VariableLoan b;
  b.method = engine::Method::equal_principal;
  b.term = 20;
  b.monthly = 10'000'000;
  b.start_rate = 1'200'000;
  b.prepayments = {{5, 6, 2'000'000, engine::PrepayMode::shorten}};
  return {a, b};
}

// The band of the loans.
engine::BandQuery query(const std::vector<VariableLoan>& loans, const engine::RateModel& model, RateE6 today,
                        uint64_t seed, int paths) {
  engine::BandQuery q;
  q.repay = engine::repay_loans(loans);
  q.model = model;
  q.today = today;
  q.seed = seed;
  q.paths = paths;
  for (const VariableLoan& loan : loans) q.terms.push_back(loan.term);
  return q;
}

engine::RateModel busy_model() { return {250'000, 1'500'000, 100'000, 150'000, 4'000'000, 20'000}; }

struct Expected {
  std::vector<int64_t> yearly;  // figure × years
  int64_t total_paid = 0, total_interest = 0, peak_year = 0;
  bool carried = false;
};

// The figures of one path worked out from the loans' own schedules on the moves given.
Expected expected_of(std::vector<VariableLoan> loans, const std::vector<RateE6>& moves, int years) {
  Expected e;
  e.yearly.assign(static_cast<size_t>(engine::kBandFigures * years), 0);
  const auto at = [&](BandFigure f, int y) -> int64_t& {
    return e.yearly[static_cast<size_t>(static_cast<int>(f) * years + y - 1)];
  };
  std::vector<double> month_paid(static_cast<size_t>(years * 12));
  for (VariableLoan& loan : loans) {
    auto scenario = std::make_shared<engine::PathScenario>();
    scenario->moves = moves;
    loan.scenario = scenario;
    const engine::VariableSchedule s = engine::repay_variable(loan);
    for (size_t m = 0; m < s.figures.monthly.size(); ++m) month_paid[m] += s.figures.monthly[m].payment;
    const engine::VariableTotals t = engine::variable_totals(s);
    e.total_paid += engine::int45(t.loan.total_paid);
    e.total_interest += engine::int45(t.loan.total_interest);
    for (int y = 1; y <= loan.term; ++y) {
      const engine::VariableRow r = engine::year_row(s, y);
      at(BandFigure::payment, y) += engine::int45(r.figures.payment);
      at(BandFigure::balance, y) += engine::int45(r.figures.balance);
      at(BandFigure::unpaid_interest, y) += engine::int45(r.unpaid);
    }
    for (const auto* part : {&s.monthly, &s.bonus}) {
      for (const engine::VariableExtra& x : *part) e.carried = e.carried || x.unpaid > 0;
    }
  }
  for (int y = 1; y <= years; ++y) {
    at(BandFigure::highest_monthly, y) =
        engine::int45(*std::max_element(month_paid.begin() + (y - 1) * 12, month_paid.begin() + y * 12));
    e.peak_year = std::max(e.peak_year, at(BandFigure::payment, y));
  }
  return e;
}

void expect_path(engine::BandFigures& band, size_t p, const Expected& e, const char* what) {
  for (int f = 0; f < engine::kBandFigures; ++f) {
    for (int y = 1; y <= band.years; ++y) {
      EXPECT_EQ(band.column(static_cast<BandFigure>(f), y)[p], e.yearly[static_cast<size_t>(f * band.years + y - 1)])
          << what << " path " << p << " figure " << f << " year " << y;
    }
  }
  EXPECT_EQ(band.total_paid[p], e.total_paid) << what << " path " << p;
  EXPECT_EQ(band.total_interest[p], e.total_interest) << what << " path " << p;
  EXPECT_EQ(band.peak_year[p], e.peak_year) << what << " path " << p;
  EXPECT_EQ(band.carried[p] != 0, e.carried) << what << " path " << p;
}

// Path p of every plan is the model's path p: a plan of other loans and terms meets the same rates.
TEST(Band, EachPathIsTheModelsPathOfItsNumberThroughEveryPlansLoans) {
  const engine::RateModel model = busy_model();
  const RateE6 today = 2'000'000;
  const std::vector<std::vector<VariableLoan>> plans = {two_loans(), {two_loans()[1]}};
  for (const std::vector<VariableLoan>& loans : plans) {
    engine::BandFigures band = engine::band_figures(query(loans, model, today, 42, 6));
    ASSERT_EQ(band.paths, 6);
    for (size_t p = 0; p < 6; ++p) {
      const std::vector<RateE6> moves =
          engine::moves_of(engine::model_rate_path(model, today, 42, static_cast<uint32_t>(p), band.years * 12));
      expect_path(band, p, expected_of(loans, moves, band.years), loans.size() == 2 ? "two loans" : "one loan");
    }
  }
}

TEST(Band, WithoutVolatilityEveryPathIsTheLoansOwnSchedule) {
  engine::RateModel flat = busy_model();
  flat.move = 0;
  flat.move_slope = 0;
  std::vector<VariableLoan> loans = two_loans();
  loans[0].changes = {{6, 1, 1'500'000}};  // a plan's own rate change stays
  engine::BandFigures band = engine::band_figures(query(loans, flat, 2'875'000, 7, 3));
  ASSERT_EQ(band.years, 35);
  const Expected own = expected_of(loans, {}, 35);
  for (size_t p = 0; p < 3; ++p) expect_path(band, p, own, "flat");
}

// The loans repaid on a path of moves.
std::vector<engine::VariableSchedule> schedules_of(std::vector<VariableLoan> loans, const std::vector<RateE6>& moves) {
  std::vector<engine::VariableSchedule> out;
  for (VariableLoan& loan : loans) {
    auto scenario = std::make_shared<engine::PathScenario>();
    scenario->moves = moves;
    loan.scenario = scenario;
    out.push_back(engine::repay_variable(loan));
  }
  return out;
}

// A stand-in for the tax credit: 1 % of the loans' balances at the end of each of the first 10 years.
int64_t balances_credit(std::span<const engine::VariableSchedule> loans) {
  int64_t credit = 0;
  for (const engine::VariableSchedule& s : loans) {
    for (int y = 1; y <= 10; ++y) credit += engine::int45(engine::balance_after(s.figures, y * 12)) / 100;
  }
  return credit;
}

// Each path's credit is read from that path's own schedules, and its net is its total less it.
TEST(Band, EachPathsNetOfCreditIsItsTotalLessTheCreditOfItsOwnSchedules) {
  const engine::RateModel model = busy_model();
  engine::BandQuery q = query(two_loans(), model, 2'000'000, 9, 8);
  EXPECT_TRUE(engine::band_figures(q).net_of_credit.empty()) << "no credit asked";
  q.credit = balances_credit;
  engine::BandFigures band = engine::band_figures(q);
  ASSERT_EQ(band.net_of_credit.size(), 8u);
  bool differ = false;
  for (size_t p = 0; p < 8; ++p) {
    const std::vector<RateE6> moves =
        engine::moves_of(engine::model_rate_path(model, 2'000'000, 9, static_cast<uint32_t>(p), band.years * 12));
    const int64_t credit = balances_credit(schedules_of(two_loans(), moves));
    EXPECT_EQ(band.net_of_credit[p], band.total_paid[p] - credit) << "path " << p;
    differ = differ || band.net_of_credit[p] != band.net_of_credit[0];
  }
  EXPECT_TRUE(differ) << "the paths' credits and totals differ";
}

// The months of the year asked are each path's months: its instalments (the bonus one of months 6 and 12 with
// them), the balance and the unpaid interest after them, the loans added up.
TEST(Band, TheMonthsOfTheYearAskedAreThoseOfEachPathsSchedules) {
  const engine::RateModel model = busy_model();
  engine::BandQuery q = query(two_loans(), model, 2'000'000, 3, 5);
  q.month_year = 8;
  engine::BandFigures band = engine::band_figures(q);
  ASSERT_EQ(band.monthly.size(), static_cast<size_t>(engine::kBandMonthFigures * 12 * 5));
  for (size_t p = 0; p < 5; ++p) {
    const std::vector<RateE6> moves =
        engine::moves_of(engine::model_rate_path(model, 2'000'000, 3, static_cast<uint32_t>(p), band.years * 12));
    const std::vector<engine::VariableSchedule> loans = schedules_of(two_loans(), moves);
    for (int m = 1; m <= 12; ++m) {
      const int n = engine::month_number(8, m);
      int64_t paid = 0, balance = 0, unpaid = 0;
      for (const engine::VariableSchedule& s : loans) {
        const engine::VariableRow month = engine::monthly_row(s, n);
        // The last bonus instalment paid by the month's end.
        const int last_bonus = engine::bonus_number(8, m < 12 ? 6 : 12) - (m < 6 ? 1 : 0);
        const engine::VariableRow bonus = engine::bonus_row(s, last_bonus);
        paid += engine::int45(month.figures.payment + (m % 6 == 0 ? bonus.figures.payment : 0));
        balance += engine::int45(month.figures.balance + bonus.figures.balance);
        unpaid += engine::int45(month.unpaid + bonus.unpaid);
      }
      EXPECT_EQ(band.month_column(engine::BandMonthFigure::payment, m)[p], paid) << "path " << p << " month " << m;
      EXPECT_EQ(band.month_column(engine::BandMonthFigure::balance, m)[p], balance) << "path " << p << " month " << m;
      EXPECT_EQ(band.month_column(engine::BandMonthFigure::unpaid_interest, m)[p], unpaid)
          << "path " << p << " month " << m;
    }
  }
}

TEST(Band, TheSameSeedGivesTheSameFiguresAnotherSeedOthers) {
  const engine::BandQuery q = query(two_loans(), busy_model(), 2'000'000, 5, 50);
  EXPECT_EQ(engine::band_figures(q).yearly, engine::band_figures(q).yearly);
  engine::BandQuery other = q;
  other.seed = 6;
  EXPECT_NE(engine::band_figures(q).total_paid, engine::band_figures(other).total_paid);
}

}  // namespace
