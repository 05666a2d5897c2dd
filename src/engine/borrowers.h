// SPDX-License-Identifier: GPL-2.0-or-later
// Two borrowers (ペアローン / 収入合算): the slots each one repays, their totals, burden and balance share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/plan_summary.h"

namespace engine {

// A borrower of a plan: the slots tagged with the name (a pair loan), and
// optionally a share of a joint loan (連帯債務) and an income.
struct Borrower {
  std::string name;
  std::vector<int16_t> slots;  // 0-4
  int64_t income_yen = 0;      // 0 = none given
  int64_t share_e4 = 0;        // percent x 10,000 of the joint loan; 0 = none given
};

// A borrower's slots of a summary summed as the plan's row is (months the
// longest slot's); slots not in the summary add nothing.
SlotSummary borrower_summary(const PlanSummary& plan, const Borrower& b);

// The sum of the given slots of a summary (amount and totals, months the longest).
SlotSummary slots_summed(const PlanSummary& plan, const std::vector<int16_t>& slots);

}  // namespace engine
