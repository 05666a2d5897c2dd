// SPDX-License-Identifier: GPL-2.0-or-later
// The schedule arrays, first-year figures, totals and working values, with their reset.
#include "engine/schedule.h"

namespace engine {

constinit Schedule schedule;

void reset() {
  schedule = Schedule{};
  solver = Solver{};
}

}  // namespace engine
