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
    if (plan::ktrm[k][i] <= 0) break;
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

}  // namespace engine
