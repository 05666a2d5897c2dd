// SPDX-License-Identifier: GPL-2.0-or-later
// Two borrowers (ペアローン / 収入合算): the slots each one repays, their totals, burden and balance share.
#include "engine/borrowers.h"

#include <algorithm>

namespace engine {

SlotSummary slots_summed(const PlanSummary& plan, const std::vector<int16_t>& slots) {
  SlotSummary sum;
  sum.slot = -1;
  for (const SlotSummary& s : plan.slots) {
    if (std::find(slots.begin(), slots.end(), s.slot) == slots.end()) continue;
    sum.amount += s.amount;
    add_totals(sum.now, s.now);
    add_totals(sum.before, s.before);
  }
  return sum;
}

SlotSummary borrower_summary(const PlanSummary& plan, const Borrower& b) { return slots_summed(plan, b.slots); }

}  // namespace engine
