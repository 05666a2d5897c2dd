// SPDX-License-Identifier: GPL-2.0-or-later
// The figures of one year of a loan from its yearly schedule, and the final-year adjustment.
#include "engine/schedule.h"
#include "plan/plan.h"

namespace engine {

void y1cal(int16_t a) {
  if (a < 1 || a >= kYears) return;  // no such row
  const int i = plan::ni;
  gi = ai[a - 1][i] - ai[a][i] + bi[a - 1][i] - bi[a][i];
  ri = ar[a][i] - ar[a - 1][i] + br[a][i] - br[a - 1][i];
  si = gi + ri;
  di = ai[a][i] + bi[a][i];
  tri = ar[a][i] + br[a][i];
}

void final_year(int16_t a) {
  if (a != plan::kterm[plan::ni]) return;
  si = si + di;
  gi = gi + di;
  di = 0;
}

}  // namespace engine
