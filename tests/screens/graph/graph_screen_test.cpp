// SPDX-License-Identifier: GPL-2.0-or-later
// Scenario tests of the graph screen: scales, axes, ticks, the four lines, cells, legend and leaving.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/schedule.h"
#include "plan/plan.h"
#include "platform/screen_text.h"
#include "screens/graph/graph.h"
#include "screens/listing_plans_test.h"
#include "ui/menu.h"

namespace {

using namespace listing_test;

constexpr int kCumulative = 14;

class GraphScreen : public ::testing::Test {
 protected:
  void SetUp() override { reset_all(); }
};

// Pixels of colour c inside the rectangle x1..x2, y1..y2 of a screen.
int count_colour(const platform::Surface& s, int c, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (support::colour_at(x, y, s) == c) ++n;
  return n;
}

TEST_F(GraphScreen, ScaleSteps) {
  struct Case {
    int term;
    double total;  // total repayment in 万
    double ktw, ktn, kt, kngkw, kngkn, kngk;
  };
  const Case cases[] = {
      {35, 4000, 5, 7, 40, 400, 10, 4400},
      {20, 250, 5, 4, 25, 30, 9, 300},
      {5, 5, 1, 7, 8, 1, 5, 6},
      {9, 1000, 1, 11, 12, 100, 10, 1100},
      {10, 299, 2, 6, 14, 30, 10, 330},
      {14, 300, 2, 8, 18, 100, 3, 400},
      {15, 9.5, 5, 3, 20, 1, 9, 10},
      // Below 1 万 the steps would divide by zero: one step of 1 万.
      {1, 0.5, 1, 3, 4, 1, 1, 2},
      {1, 0, 1, 3, 4, 1, 1, 2},
  };
  for (const Case& c : cases) {
    reset_all();
    plan::ni = 0;
    plan::kterm[0] = static_cast<std::int16_t>(c.term);
    // A quarter of the total is interest (yen, monthly and bonus part), the rest the loan amount.
    engine::ar[c.term][0] = c.total * 0.125 * 10000;
    engine::br[c.term][0] = c.total * 0.125 * 10000;
    plan::rentl[0] = c.total * 0.75;
    graph::rw1 = 0.15;
    graph::rk1 = 0.25;
    graph::bscl();
    EXPECT_DOUBLE_EQ(graph::hgokei, c.total) << "term=" << c.term << " total=" << c.total;
    EXPECT_EQ(graph::ktw, c.ktw) << "term=" << c.term;
    EXPECT_EQ(graph::ktn, c.ktn) << "term=" << c.term;
    EXPECT_EQ(graph::kt, c.kt) << "term=" << c.term;
    EXPECT_DOUBLE_EQ(graph::kt1, c.kt * 0.15) << "term=" << c.term;
    EXPECT_EQ(graph::kngkw, c.kngkw) << "total=" << c.total;
    EXPECT_EQ(graph::kngkn, c.kngkn) << "total=" << c.total;
    EXPECT_EQ(graph::kngk, c.kngk) << "total=" << c.total;
    EXPECT_DOUBLE_EQ(graph::kngk1, c.kngk * 0.25) << "total=" << c.total;
  }
}

TEST_F(GraphScreen, AmountAxisAlwaysReachesAboveTheTotalWithTwelveTicksAtMost) {
  for (double total = 0.25; total < 2000000; total = total * 1.37 + 0.5) {
    reset_all();
    plan::ni = 0;
    plan::kterm[0] = 35;
    plan::rentl[0] = total;
    graph::bscl();
    EXPECT_GT(graph::kngk, graph::hgokei) << "total=" << total;
    EXPECT_GE(graph::kngkn, 1) << "total=" << total;
    EXPECT_LE(graph::kngkn, 12) << "total=" << total;
  }
}

// Pixel of world point (x, y) in the one-loan graph of the current scale.
struct OneLoanWindow {
  double wx1, wy1, wx2, wy2, factx, facty;
  OneLoanWindow() {
    wx1 = -graph::kt1;
    wx2 = graph::kt + 1.5 * graph::ktw;
    wy1 = -(graph::kngk + graph::kngkw) * 10000;
    wy2 = graph::kngk1 * 10000;
    factx = 639 / (wx2 - wx1);
    facty = 479 / (wy2 - wy1);
  }
  int px(double x) const { return static_cast<int>(std::trunc((x - wx1) * factx)); }
  int py(double y) const { return static_cast<int>(std::trunc((y - wy1) * facty)); }
};

TEST_F(GraphScreen, OneLoanGraphAxesTicksLinesHeaderAndLegend) {
  put_loan(0, thirty_five_years());
  support::run_headless(graph::agraph, "1{Shot one}");
  const platform::Surface* s = shot("one");
  ASSERT_NE(s, nullptr);
  plan::ni = 0;
  const OneLoanWindow w;
  EXPECT_EQ(graph::kt, 40);
  EXPECT_EQ(graph::ktw, 5);

  // Axes in white: the year axis beyond the last year, the amount axis near its top.
  EXPECT_EQ(support::colour_at(w.px(38), w.py(0), *s), 15) << "year axis";
  EXPECT_EQ(support::colour_at(w.px(0), w.py(-0.9 * graph::kngk * 10000), *s), 15) << "amount axis";
  EXPECT_EQ(support::colour_at(w.px(0), w.py(-0.96 * graph::kngk * 10000), *s), 0) << "axis ends at 0.95";
  // Year ticks stand 2 pixels above and below the axis.
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(support::colour_at(w.px(5.0 * i), w.py(0) + 1, *s), 15) << "tick=" << i;
    EXPECT_GT(count_colour(*s, 15, w.px(5.0 * i) - 6, w.py(0) + 5, w.px(5.0 * i) + 6, w.py(0) + 15), 0)
        << "tick number=" << i;
  }
  EXPECT_EQ(support::colour_at(w.px(2.5), w.py(0) + 1, *s), 0) << "no tick between";
  // Amount ticks reach 2 pixels left of the axis, with their numbers further left.
  for (int i = 1; i <= static_cast<int>(graph::kngkn); ++i) {
    const double y = -graph::kngkw * 10000 * i;
    EXPECT_EQ(support::colour_at(w.px(0) - 1, w.py(y), *s), 15) << "amount tick=" << i;
    EXPECT_GT(count_colour(*s, 15, w.px(0) - 30, w.py(y) - 6, w.px(0) - 4, w.py(y) + 4), 0) << "number=" << i;
  }
  // The four lines at the end of year 10, each in its colour.
  struct Line {
    const char* name;
    double value;
    int colour;
  };
  double cumulative = 0;
  for (int y = 1; y <= 10; ++y) {
    engine::y1cal(static_cast<std::int16_t>(y));
    cumulative += engine::si;
  }
  engine::y1cal(10);
  const Line lines[] = {{"balance", engine::di, 4},
                        {"yearly", engine::si, 5},
                        {"cumulative", cumulative, 14},
                        {"interest", engine::tri, 2}};
  for (const Line& l : lines)
    EXPECT_EQ(support::colour_at(w.px(10), w.py(-l.value), *s), l.colour) << "line=" << l.name;
  // The yearly repayment starts level from x = 0.
  engine::y1cal(1);
  EXPECT_EQ(support::colour_at(w.px(0.5), w.py(-engine::si), *s), 5);

  const std::string text = support::screen_text(*s);
  EXPECT_EQ(cells(row_of(text, 0), 8), "（ １ ）") << "the loan header";
  const char* const legend[] = {"― 元金残", "― 利息累計", "― 年償還額", "― 償還累計"};
  const int colours[] = {4, 2, 5, 14};
  for (int n = 0; n < 4; ++n) {
    const std::string row = row_of(text, 17 + n);
    EXPECT_EQ(row.substr(cells(row, 66).size(), std::string(legend[n]).size()), legend[n]) << "legend=" << n;
    EXPECT_EQ(platform::cell_color(66, 17 + n, *s), colours[n]) << "legend=" << n;
    EXPECT_EQ(platform::cell_color(69, 17 + n, *s), 15) << "legend=" << n;
  }
  EXPECT_EQ(ui::graph_sw, 1);
}

TEST_F(GraphScreen, AllLoansFramesEveryCellAndDrawsTheLoansInUse) {
  put_loan(0, thirty_five_years());
  put_loan(3, two_year_level());
  support::run_headless(graph::agraph, "{Shot all}");
  const platform::Surface* s = shot("all");
  ASSERT_NE(s, nullptr);
  struct Edge {
    int x, y;
  };
  const Edge frame[] = {{105, 0},   {0, 100},   {210, 100}, {420, 100}, {105, 199}, {300, 399},
                        {420, 300}, {639, 300}, {530, 399}, {0, 300},   {530, 199}};
  for (const Edge& e : frame) EXPECT_EQ(support::colour_at(e.x, e.y, *s), 15) << "x=" << e.x << " y=" << e.y;
  struct CellCase {
    int slot, x1, y1, x2, y2;
    bool drawn;
  };
  const CellCase cells_[] = {
      {0, 1, 1, 209, 198, true},     {1, 211, 1, 419, 198, false},   {2, 1, 200, 209, 398, false},
      {3, 211, 200, 419, 398, true}, {4, 421, 200, 638, 398, false},
  };
  for (const CellCase& c : cells_) {
    for (int colour : {4, 5, 14, 2}) {
      const int n = count_colour(*s, colour, c.x1, c.y1, c.x2, c.y2);
      if (c.drawn)
        EXPECT_GT(n, 0) << "slot=" << c.slot << " colour=" << colour;
      else
        EXPECT_EQ(n, 0) << "slot=" << c.slot << " colour=" << colour;
    }
  }
  EXPECT_EQ(plan::ni, 5) << "the all-loans drawing leaves ni past the last slot";
  const std::string text = support::screen_text(*s);
  EXPECT_EQ(row_of(text, 0).substr(cells(row_of(text, 0), 67).size(), std::string("［メニュ］").size()), "［メニュ］");
}

TEST_F(GraphScreen, EmptySlotKeepsThePicture) {
  put_loan(0, thirty_five_years());
  support::run_headless(graph::agraph, "1{Shot one}3{Shot empty}");
  const platform::Surface* one = shot("one");
  const platform::Surface* empty = shot("empty");
  ASSERT_TRUE(one && empty);
  int differing = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 531; ++x)
      if (support::colour_at(x, y, *one) != support::colour_at(x, y, *empty)) ++differing;
  EXPECT_EQ(differing, 0) << "choosing an empty slot draws nothing";
  EXPECT_EQ(plan::ni, 2) << "but makes it current";
}

TEST_F(GraphScreen, ARedrawsAllCellsAfterOneLoan) {
  put_loan(0, thirty_five_years());
  support::run_headless(graph::agraph, "1{Shot one}A{Shot all}");
  const platform::Surface* one = shot("one");
  const platform::Surface* all = shot("all");
  ASSERT_TRUE(one && all);
  EXPECT_NE(support::colour_at(210, 100, *one), 15) << "no cells on the one-loan graph";
  EXPECT_EQ(support::colour_at(210, 100, *all), 15) << "A draws the cells again";
  EXPECT_EQ(support::colour_at(639, 300, *all), 15);
  EXPECT_GT(count_colour(*all, 4, 1, 1, 209, 198), 0) << "and the loan in its cell";
  EXPECT_EQ(count_colour(*all, 4, 211, 1, 419, 198), 0);
}

TEST_F(GraphScreen, PlanFileTermBeyondTheArraysDrawsTheYearsHeld) {
  put_loan(0, thirty_five_years());
  plan::kterm[0] = 40;  // only a plan file can carry this
  support::run_headless(graph::agraph, "1{Shot one}");
  const platform::Surface* s = shot("one");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(graph::kt, 45);
  const OneLoanWindow w;
  // The lines stop at year 35, where the schedule ends.
  EXPECT_EQ(count_colour(*s, kCumulative, w.px(35) + 1, 0, 520, w.py(0) - 1), 0);
  EXPECT_GT(count_colour(*s, kCumulative, w.px(30), 0, w.px(35), w.py(0) - 1), 0);
}

// The amount-axis title "金"/"額" stands at pixel columns 2-17 of a graph; an amount
// label beside it ends at least two blank columns (18, 19) clear of it.
struct Area {
  int x1, y1, x2, y2;  // screen pixels, inclusive
};

// The pixel rows of the title: the rows where the title's left half holds ink (no label
// reaches that far left), each character's span closed up.
std::vector<int> title_rows(const platform::Surface& s, const Area& a) {
  std::vector<int> ink;
  for (int y = a.y1; y <= a.y2; ++y)
    if (count_colour(s, 15, a.x1 + 2, y, a.x1 + 8, y) > 0) ink.push_back(y);
  std::vector<int> rows;
  for (std::size_t k = 0; k < ink.size(); ++k) {
    rows.push_back(ink[k]);
    if (k + 1 < ink.size() && ink[k + 1] - ink[k] < 16)
      for (int y = ink[k] + 1; y < ink[k + 1]; ++y) rows.push_back(y);
  }
  return rows;
}

TEST_F(GraphScreen, AmountLabelsNeverRunUnderTheAxisTitle) {
  struct Case {
    const char* name;
    int slot;
    double rate;
    std::int16_t term;
    const char* keys;
    Area area;
  };
  // 999,999万 repaid monthly: labels of seven digits from about 1,000,000万 of repayment.
  const Case cases[] = {
      {"all loans, first cell, 9 %", 0, 9, 35, "{Shot g}", {0, 1, 209, 198}},
      {"all loans, first cell, 20 %", 0, 20, 35, "{Shot g}", {0, 1, 209, 198}},
      {"all loans, fifth cell, 9 %", 4, 9, 35, "{Shot g}", {420, 200, 638, 398}},
      {"all loans, fifth cell, 99 %, 1 year", 4, 99, 1, "{Shot g}", {420, 200, 638, 398}},
      {"one loan, 99 %, 1 year", 0, 99, 1, "1{Shot g}", {0, 60, 200, 399}},
      {"one loan, 9 %", 0, 9, 35, "1{Shot g}", {0, 60, 200, 399}},
  };
  for (const Case& c : cases) {
    reset_all();
    Loan l;
    l.nam = 8;
    l.rentl = 999999;
    l.rentm = 999999;
    l.kterm = c.term;
    l.ritu[0] = c.rate;
    put_loan(c.slot, l);
    support::run_headless(graph::agraph, c.keys);
    const platform::Surface* s = shot("g");
    ASSERT_NE(s, nullptr) << c.name;
    const std::vector<int> rows = title_rows(*s, c.area);
    ASSERT_GE(rows.size(), 24u) << c.name << ": both characters found";
    int beside = 0;
    for (int y : rows) {
      EXPECT_EQ(count_colour(*s, 15, c.area.x1 + 18, y, c.area.x1 + 19, y), 0) << c.name << " row=" << y;
      beside += count_colour(*s, 15, c.area.x1 + 20, y, c.area.x1 + 40, y);
    }
    EXPECT_GT(beside, 0) << c.name << ": labels stand beside the title";
  }
}

// Only graphs whose labels would run under the title get more room left of the axis.
TEST_F(GraphScreen, GraphsWhoseLabelsClearTheTitleKeepTheirScale) {
  Loan top_only;  // 999,999万 at 1 %: seven digits only at the top of the axis, above "金"
  top_only.nam = 8;
  top_only.rentl = 999999;
  top_only.rentm = 999999;
  top_only.kterm = 35;
  top_only.ritu[0] = 1;
  struct Case {
    const char* name;
    Loan loan;
  };
  const Case cases[] = {
      {"35 years", thirty_five_years()}, {"one year", one_year_level()}, {"999,999万 at 1 %", top_only}};
  for (const Case& c : cases) {
    for (const char* keys : {"", "1"}) {
      reset_all();
      put_loan(0, c.loan);
      support::run_headless(graph::agraph, keys);
      EXPECT_DOUBLE_EQ(graph::kt1, graph::kt * graph::rw1) << c.name << " keys=" << keys;
    }
  }
  reset_all();
  top_only.ritu[0] = 9;
  put_loan(0, top_only);
  support::run_headless(graph::agraph, "");
  EXPECT_GT(graph::kt1, graph::kt * graph::rw1) << "labels beside the title move the axis";
}

TEST_F(GraphScreen, LeavingOpensTheLenderTableAndRestoresTheSlot) {
  put_loan(0, thirty_five_years());
  plan::ni = 3;
  const auto status = support::run_headless(graph::agraph, "1.");
  EXPECT_EQ(status, 3) << "the lender table waits for a command when the keys run out";
  EXPECT_EQ(ui::graph_sw, 0);
  EXPECT_EQ(plan::ni, 3);
  const std::string text = support::screen_text();
  EXPECT_EQ(text.find("― 元金残"), std::string::npos) << "the graph is gone";
}

}  // namespace
