// SPDX-License-Identifier: GPL-2.0-or-later
// The stage table: first and last year of each rate stage and the years its instalment covers.
#include "engine/schedule.h"
#include "plan/plan.h"

namespace engine {

void ntabl() {
  const int i = plan::ni;
  mxt[i] = 0;
  knt[0] = plan::kterm[i];
  kfr[0] = 1;
  kto[0] = plan::ktrm[0][i];
  for (int k = 1; k <= 2; ++k) {
    // A 0-year stage before a stage that starts within the term is skipped (it has no
    // years), so the rate shown for that stage is the one used.
    const bool skipped =
        k == 1 && plan::ktrm[1][i] == 0 && plan::ktrm[2][i] > 0 && kfr[0] + plan::ktrm[0][i] <= plan::kterm[i];
    if (plan::ktrm[k][i] <= 0 && !skipped) break;
    mxt[i] = static_cast<int16_t>(k);
    knt[k] = static_cast<int16_t>(knt[k - 1] - plan::ktrm[k - 1][i]);
    kfr[k] = static_cast<int16_t>(kfr[k - 1] + plan::ktrm[k - 1][i]);
    kto[k] = static_cast<int16_t>(kfr[k] + plan::ktrm[k][i] - 1);
  }
  // Fixed stages shorter than the term: the last stage runs on to the end of the
  // term, so no year of the term keeps figures of an earlier calculation.
  if (kto[mxt[i]] < plan::kterm[i]) kto[mxt[i]] = plan::kterm[i];

  // Step options: the first stage's instalment is that of a 50- or 75-year loan.
  if (plan::mthod2[i] == 2) knt[0] = 50;
  if (plan::mthod2[i] == 3) knt[0] = 75;
}

bool stage_in_use(int k) {
  const int i = plan::ni;
  return k >= 0 && k <= mxt[i] && kfr[k] <= kto[k] && kfr[k] <= plan::kterm[i];
}

void drop_unused_rates() {
  ntabl();
  for (int k = 1; k < plan::kStages; ++k) {
    if (!stage_in_use(k)) plan::ritu[k][plan::ni] = 0;
  }
}

}  // namespace engine
