// SPDX-License-Identifier: GPL-2.0-or-later
// Borrowers of a plan and the age rule: a borrower's slots summed as the plan's row, terms cut by age.
#include "engine/borrowers.h"

#include <gtest/gtest.h>

#include "engine/borrowable.h"
#include "engine/plan_summary.h"
#include "support/plan_fixture.h"

namespace {

using calc_test::Loan;

class Borrowers : public calc_test::CalcTest {};

TEST_F(Borrowers, ABorrowersRowSumsTheirSlotsAsThePlansRowSumsAll) {
  calc_test::put(0, Loan{.method = 1, .term = 35, .monthly = 3000, .len = {35}, .rate = {1.5}});
  calc_test::put(1, Loan{.method = 1, .term = 20, .monthly = 1500, .bonus = 500, .len = {20}, .rate = {1.2}});
  calc_test::put(3, Loan{.method = 2, .term = 25, .monthly = 1000, .len = {25}, .rate = {0.9}});
  plan::iexist[0] = plan::iexist[1] = plan::iexist[3] = 1;
  const engine::PlanSummary plan = engine::plan_summary(-1, {});
  ASSERT_EQ(plan.slots.size(), 3u);

  const engine::SlotSummary a = engine::borrower_summary(plan, {"a", {0}, 6'000'000, 0});
  EXPECT_EQ(a.amount, 30'000'000);
  EXPECT_EQ(a.now.first_year_total, plan.slots[0].now.first_year_total);
  EXPECT_EQ(a.now.months, 420);

  const engine::SlotSummary b = engine::borrower_summary(plan, {"b", {1, 3}, 4'000'000, 0});
  EXPECT_EQ(b.amount, 30'000'000);
  EXPECT_EQ(b.now.first_year_total, plan.slots[1].now.first_year_total + plan.slots[2].now.first_year_total);
  EXPECT_EQ(b.now.total_paid, plan.slots[1].now.total_paid + plan.slots[2].now.total_paid);
  EXPECT_EQ(b.now.months, 300);  // the longer of 240 and 300 months

  // Both borrowers together are the plan; a slot not in the summary adds nothing.
  const engine::SlotSummary all = engine::slots_summed(plan, {0, 1, 2, 3, 4});
  EXPECT_EQ(all.amount, plan.amount);
  EXPECT_EQ(all.now.total_interest, plan.now.total_interest);
  EXPECT_EQ(all.now.months, plan.now.months);
  EXPECT_EQ(engine::borrower_summary(plan, {"c", {2}, 0, 0}).amount, 0);
}

TEST(TermByAge, TheLoanEndsByTheEndAge) {
  struct Case {
    int years, age, end_age, want;
  };
  for (const Case& c : {Case{35, 40, 80, 35}, Case{35, 50, 80, 30}, Case{35, 45, 80, 35}, Case{35, 79, 80, 1},
                        Case{35, 80, 80, 0}, Case{35, 85, 80, 0}, Case{20, 60, 75, 15}}) {
    EXPECT_EQ(engine::term_by_age(c.years, c.age, c.end_age), c.want) << c.age << " to " << c.end_age;
  }
  EXPECT_EQ(engine::term_by_age(35, 50), 30);
}

}  // namespace
