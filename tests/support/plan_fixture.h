// SPDX-License-Identifier: GPL-2.0-or-later
// Test helpers for the calc tests: a clean plan and schedule state, and loans put into slots.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/schedule.h"
#include "plan/plan.h"

namespace calc_test {

struct Loan {
  int16_t method = 1;  // 1 level, 2 equal principal, 3 graduated
  int16_t step = 1;    // 1 none, 2 step, 3 yutori
  int16_t term = 1;
  double monthly = 0;  // 万
  double bonus = 0;    // 万
  int16_t len[3] = {0, 0, 0};
  double rate[3] = {0, 0, 0};
  int16_t category = 4;
};

// Writes the loan into slot i of the plan, as a completed entry leaves it, and makes it current.
inline void put(int16_t i, const Loan& l) {
  plan::nam[i] = l.category;
  plan::rentm[i] = l.monthly;
  plan::rentb[i] = l.bonus;
  plan::rentl[i] = l.monthly + l.bonus;
  plan::kterm[i] = l.term;
  plan::mthod1[i] = l.method;
  plan::mthod2[i] = l.step;
  for (int k = 0; k < 3; ++k) {
    plan::ktrm[k][i] = l.len[k];
    plan::ritu[k][i] = l.rate[k];
  }
  plan::ni = i;
}

// Puts the loan, builds its stage table and computes it; graduated loans take
// their first-year payment at the level choice unless one is given.
inline void compute(int16_t i, const Loan& l) {
  put(i, l);
  engine::ntabl();
  if (l.method == 3) engine::set_first_year(engine::first_year_level(engine::first_year_range(i)));
  engine::calc_slot();
}

class CalcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plan::reset();
    engine::reset();
  }
};

}  // namespace calc_test
