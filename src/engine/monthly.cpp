// SPDX-License-Identifier: GPL-2.0-or-later
// Monthly expansion of one year: twelve monthly and two bonus instalments with the final-instalment rule.
#include <algorithm>

#include "engine/schedule.h"
#include "plan/plan.h"

namespace engine {

namespace {

// A year as a row index of the yearly arrays (years a plan file could push
// outside 0-35 are held at the nearest row).
int row(int y) { return std::clamp(y, 0, kYears - 1); }

bool is_final_year() { return plan::ns == plan::kterm[plan::ni]; }

// Replays the year ns of one part from the end of the previous year.
void replay_months(const double (&cum)[kYears][kSlots], const double (&bal)[kYears][kSlots], void (*step)(bool)) {
  tri = cum[row(plan::ns - 1)][plan::ni];
  di = bal[row(plan::ns - 1)][plan::ni];
  for (int16_t m = 1; m <= 12; ++m) {
    step(is_final_year() && m == 12);
    month(m);
  }
}

void replay_bonus(void (*step)(bool)) {
  tri = br[row(plan::ns - 1)][plan::ni];
  di = bi[row(plan::ns - 1)][plan::ni];
  for (int16_t b = 1; b <= 2; ++b) {
    step(is_final_year() && b == 2);
    bounus(b);
  }
}

// No negative instalment: a period whose principal reaches the balance settles the loan
// (pays the balance and its interest); a settled loan pays 0. The last period of the term
// keeps its residual for the final-instalment rule.
bool settles(bool last_period) { return (!last_period || di == 0) && repays(di, gi); }

}  // namespace

bool repays(double balance, double principal) {
  return balance > 0 ? principal >= balance : balance < 0 ? principal <= balance : true;
}

void ganri(bool last_period) {
  ri = period_interest(di, r0);
  gi = si - ri;
  if (settles(last_period)) {
    gi = di;
    si = gi + ri;
  }
  di = di - gi;
  tri = tri + ri;
}

void ganpon(bool last_period) {
  ri = period_interest(di, r0);
  if (settles(last_period)) gi = di;
  si = gi + ri;
  di = di - gi;
  tri = tri + ri;
}

void month(int16_t m) {
  asi[m] = si;
  agi[m] = gi;
  ari[m] = ri;
  adi[m] = di;
  atri[m] = tri;
  if (is_final_year() && m == 12) {
    const double d = adi[12];
    asi[12] = si + d;
    agi[12] = gi + d;
    adi[12] = 0;
  }
}

void bounus(int16_t b) {
  bsi[b] = si;
  bgi[b] = gi;
  bri[b] = ri;
  bdi[b] = di;
  btri[b] = tri;
  if (is_final_year() && b == 2) {
    const double d = bdi[2];
    bsi[2] = si + d;
    bgi[2] = gi + d;
    bdi[2] = 0;
  }
}

void mrsame() {
  ntabl();
  const int i = plan::ni;
  // The stage holding year ns; the last stage when a plan file's stage lengths
  // leave the year in none.
  int stage = mxt[i];
  for (int k = 0; k <= mxt[i]; ++k) {
    if (kfr[k] <= plan::ns && plan::ns <= kto[k]) {
      stage = k;
      break;
    }
  }
  a0 = ai[row(kfr[stage] - 1)][i];
  level_stage(a0, plan::ritu[stage][i], plan::mth, static_cast<double>(knt[stage]) * 12);
  replay_months(ar, ai, ganri);

  b0 = bi[row(kfr[stage] - 1)][i];
  level_stage(b0, plan::ritu[stage][i], plan::bou, static_cast<double>(knt[stage]) * 2);
  replay_bonus(ganri);
}

void mhsame() {
  const int i = plan::ni;
  a0 = man_to_yen(plan::rentm[i]);
  r0 = rate_per_period(plan::ritu[0][i], plan::mth);
  mt = static_cast<double>(plan::kterm[i]) * 12;
  gi = equal_share(a0, mt);
  replay_months(ar, ai, ganpon);

  b0 = man_to_yen(plan::rentb[i]);
  r0 = rate_per_period(plan::ritu[0][i], plan::bou);
  mt = static_cast<double>(plan::kterm[i]) * 2;
  gi = equal_share(b0, mt);
  replay_bonus(ganpon);
}

void mrinc() {
  const int i = plan::ni;
  r0 = rate_per_period(plan::ritu[0][i], plan::mth);
  si = graduated_instalment(sm[i], pr[i], plan::ns);
  replay_months(ar, ai, ganri);
  bonus_over_term(plan::ni);
  replay_bonus(ganri);
}

void expand_year() {
  switch (plan::mthod1[plan::ni]) {
    case 1:
      mrsame();
      break;
    case 2:
      mhsame();
      break;
    case 3:
      mrinc();
      break;
    default:
      break;
  }
}

}  // namespace engine
