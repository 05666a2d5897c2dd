// SPDX-License-Identifier: GPL-2.0-or-later
// The calculation driver on the lender table: a slot's first-year figures, growth rate and the plan totals on screen.
#include "screens/entry/driver.h"

#include <gtest/gtest.h>

#include <string>

#include "display/view.h"
#include "engine/schedule.h"
#include "plan/plan.h"
#include "platform/gfx_picture.h"
#include "platform/screen_text.h"
#include "support/plan_fixture.h"

namespace {

using calc_test::Loan;
using calc_test::put;

class Driver : public calc_test::CalcTest {
 protected:
  void SetUp() override {
    CalcTest::SetUp();
    gfx_test::reset_all();
    display::reset();
    display::screen();
  }
  static std::string cells(int col, int row, int n) { return platform::screen_row(row).substr(col, n); }
};

TEST_F(Driver, ShowsTheSlotsFiguresAndThePlanTotals) {
  put(0, Loan{.method = 1, .term = 1, .monthly = 100, .len = {1}, .rate = {12}});
  engine::ntabl();
  entry::calc();
  put(1, Loan{.method = 3, .term = 35, .monthly = 2000, .bonus = 0, .len = {35}, .rate = {5.5}});
  engine::ntabl();
  engine::set_first_year(engine::first_year_interest(engine::first_year_range(1)));
  entry::calc();

  struct Case {
    int col, row;
    std::string text;
  };
  const Case cases[] = {
      {14, 17, "    88,848"},   {14, 18, "         0"},   {14, 19, " 1,066,176"}, {24, 17, "    91,666"},
      {24, 18, "         0"},   {24, 19, " 1,099,992"},   {24, 11, "     1.30%"}, {24, 21, "     180,514"},
      {24, 22, "           0"}, {24, 23, "   2,166,168"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cells(c.col, c.row, static_cast<int>(c.text.size())), c.text) << "col=" << c.col << " row=" << c.row;
  }
  // A level loan shows no growth rate.
  EXPECT_EQ(cells(14, 11, 10), std::string(10, ' '));
  EXPECT_EQ(engine::retry_hook, nullptr);
}

}  // namespace
