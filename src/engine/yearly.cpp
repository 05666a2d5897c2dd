// SPDX-License-Identifier: GPL-2.0-or-later
// Yearly schedules: level instalments, equal principal and graduated instalments.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/schedule.h"
#include "plan/plan.h"

namespace engine {

// The engine's fixed units are the plan's working settings, which never change.
static_assert(plan::Working{}.man == kYenPerMan && plan::Working{}.mth == kMonthDivisor &&
              plan::Working{}.bou == kBonusDivisor);

namespace {

constexpr int kLastYear = kYears - 1;

// The level-instalment schedule of one part (monthly or bonus) of slot i.
void level_part(int i, double principal, int16_t divisor, int16_t periods, double (&cum)[kYears][kSlots],
                double (&bal)[kYears][kSlots], double& first) {
  cum[0][i] = 0;
  bal[0][i] = principal;
  tri = 0;
  di = principal;
  lt = periods;
  for (int k = 0; k <= mxt[i]; ++k) {
    level_stage(di, plan::ritu[k][i], divisor, static_cast<double>(knt[k]) * periods);
    // The first instalment is that of the stage holding year 1 (a 0-year first stage has none).
    if (k == 0 || (kfr[k] <= 1 && 1 <= kto[k])) first = si;
    // Years outside 1-35 (stage lengths no entry produces) are neither computed nor stored.
    const int from = std::max<int>(kfr[k], 1);
    const int to = std::min<int>(kto[k], kLastYear);
    for (int y = from; y <= to; ++y) {
      yganri(y == plan::kterm[i]);
      cum[y][i] = tri;
      bal[y][i] = di;
    }
  }
}

// Level instalments at the first stage's rate over the whole term: the bonus
// part of a graduated loan.
void level_bonus_whole_term(int16_t i) {
  bonus_over_term(i);
  sb[i] = si;
  br[0][i] = 0;
  bi[0][i] = b0;
  tri = 0;
  di = b0;
  lt = 2;
  const int last = std::min<int>(plan::kterm[i], kLastYear);
  for (int y = 1; y <= last; ++y) {
    yganri(y == plan::kterm[i]);
    br[y][i] = tri;
    bi[y][i] = di;
  }
}

void first_year_total(int i) { ht[i] = ar[1][i] + ai[0][i] - ai[1][i] + br[1][i] + bi[0][i] - bi[1][i]; }

// Sum form of the growth equation: k * sum_{y=1..nt} (1+g)^(y-1) / (1+r1)^y - 1.
// Increasing in g for g > -1, with no singular point at r1.
x87_real growth_residual(x87_real k, x87_real g) {
  const x87_real q = (1 + g) / (1 + static_cast<x87_real>(r1));
  return k * x87_geometric_sum(1 / (1 + static_cast<x87_real>(r1)), q, nt) - 1;
}

// Bracketing and bisection on the sum form; nothing when it has no root above -1.
std::optional<double> growth_by_bisection(x87_real k) {
  if (!(k > 0) || !is_finite(k)) return std::nullopt;
  x87_real lo = -1;
  if (growth_residual(k, lo) >= 0) return std::nullopt;
  x87_real hi = 1;
  while (growth_residual(k, hi) <= 0) {
    hi *= 2;
    if (hi > 1e6L) return std::nullopt;
  }
  for (int n = 0; n < 200; ++n) {
    const x87_real mid = (lo + hi) / 2;
    if (mid <= lo || mid >= hi) break;
    if (growth_residual(k, mid) > 0) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return static_cast<double>((lo + hi) / 2);
}

constexpr int kSearchLimit = 1000;  // start-value steps
constexpr int kNewtonLimit = 200;   // Newton steps per attempt
constexpr int kAttempts = 11;

// The search for a start value and the Newton iteration with its retries.
std::optional<double> growth_by_newton(int16_t i) {
  double x = 0;
  double f = 0;
  double h = 0.01;
  int c = 0;
  int steps = 0;
  // Sums and differences are worked in 80 bits and only the stored values are doubles.
  const auto distance = [](double a, double b) {
    const x87_real d = static_cast<x87_real>(a) - b;
    return d < 0 ? -d : d;
  };
  while (distance(f, 1) > 0.1 && f < 1) {
    // Bounded: a search that does not end gives no start value.
    if (++steps > kSearchLimit) return std::nullopt;
    if (++c > 10) {
      c = 0;
      h = 2 * h;
    }
    f = fnetx(x);
    x = static_cast<double>(static_cast<x87_real>(x) + h);
  }
  double xd = x;
  for (int failures = 0;;) {
    double x1 = fninc(xd);
    // Bounded: an iteration that does not settle counts as a failed attempt.
    for (int n = 0; distance(x1, xd) >= eps && n < kNewtonLimit; ++n) {
      xd = x1;
      x1 = fninc(xd);
    }
    // A root with 1 + g <= 0 is no growth rate (the instalments would alternate in sign).
    if (x1 > -1 && distance(fnetx(x1), 1) < eps) return x1;
    if (++failures >= kAttempts) return std::nullopt;
    xd = static_cast<double>(static_cast<x87_real>(xd) + 0.1);
    if (retry_hook != nullptr) retry_hook(i);
  }
}

// The yearly growth rate of a graduated loan's monthly instalment, or nothing
// when the equation has no solution.
std::optional<double> growth_rate(int16_t i) {
  // No monthly part, or a first-year payment of 0: there is no rate to solve for.
  if (a0 == 0 || s0 == 0) return 0.0;
  // A 1-year loan has no growth: its one year is paid at s0.
  if (nt <= 1) return 0.0;
  const double dinc = plan::dinc;
  const bool rated = r0 > 0 && r1 > 0 && rn > 1 && std::isfinite(dinc) && dinc != 0;
  if (rated) {
    if (const auto g = growth_by_newton(i)) return g;
  }
  // The search and Newton path ended on the meaningless root r1, on one with 1 + g <= 0, or on none:
  // solve the sum form instead. At rate 0 it reads s0 * 12 * sum (1+g)^(y-1) = a0.
  const x87_real k = rated
                         ? static_cast<x87_real>(dinc) * r1
                         : static_cast<x87_real>(s0) * (r0 > 0 && r1 > 0 ? static_cast<x87_real>(r1) / r0 : 12.0L) / a0;
  return growth_by_bisection(k);
}

}  // namespace

double level_instalment(double balance) { return level_instalment(balance, r0, rn, mt); }

void level_stage(double balance, double percent, int divisor, double periods) {
  r0 = rate_per_period(percent, divisor);
  mt = periods;
  rn = power(x87_one_plus(r0), mt);
  si = level_instalment(balance);
}

void bonus_over_term(int16_t i) {
  b0 = man_to_yen(plan::rentb[i]);
  level_stage(b0, plan::ritu[0][i], plan::bou, static_cast<double>(plan::kterm[i]) * 2);
}

void yganri(bool final_year) {
  for (int n = 0; n < lt; ++n) ganri(final_year && n == lt - 1);
}

void yganpon(bool final_year) {
  for (int n = 0; n < lt; ++n) ganpon(final_year && n == lt - 1);
}

void grsame() {
  const int i = plan::ni;
  level_part(i, man_to_yen(plan::rentm[i]), plan::mth, 12, ar, ai, sm[i]);
  level_part(i, man_to_yen(plan::rentb[i]), plan::bou, 2, br, bi, sb[i]);
  first_year_total(i);
}

void ghsame() {
  const int i = plan::ni;
  const int last = std::min<int>(plan::kterm[i], kLastYear);
  struct Part {
    double principal;
    int16_t divisor;
    int16_t periods;
    double (&cum)[kYears][kSlots];
    double (&bal)[kYears][kSlots];
    double& first;
  };
  a0 = man_to_yen(plan::rentm[i]);
  b0 = man_to_yen(plan::rentb[i]);
  const Part parts[2] = {{a0, plan::mth, 12, ar, ai, sm[i]}, {b0, plan::bou, 2, br, bi, sb[i]}};
  for (const Part& p : parts) {
    r0 = rate_per_period(plan::ritu[0][i], p.divisor);
    mt = static_cast<double>(plan::kterm[i]) * p.periods;
    rn = power(x87_one_plus(r0), mt);
    gi = equal_share(p.principal, mt);
    p.first = period_interest(p.principal, r0) + gi;
    p.cum[0][i] = 0;
    p.bal[0][i] = p.principal;
    tri = 0;
    di = p.principal;
    lt = p.periods;
    for (int y = 1; y <= last; ++y) {
      yganpon(y == plan::kterm[i]);
      p.cum[y][i] = tri;
      p.bal[y][i] = di;
    }
  }
  first_year_total(i);
}

void grinc() {
  const int16_t i = plan::ni;
  a0 = man_to_yen(plan::rentm[i]);
  r0 = rate_per_period(plan::ritu[0][i], plan::mth);
  nt = plan::kterm[i];
  mt = static_cast<double>(nt) * 12;
  r1 = static_cast<double>(static_cast<x87_real>(power(x87_one_plus(r0), 12.0)) - 1);
  rn = power(x87_one_plus(r0), mt);
  eps = 0.000000001;

  const std::optional<double> g = growth_rate(i);
  grinc_gave_up = !g;
  if (!g) return;  // no solution: the slot keeps its previous figures

  pr[i] = *g;
  sm[i] = s0;
  ar[0][i] = 0;
  ai[0][i] = a0;
  tri = 0;
  di = a0;
  lt = 12;
  const int last = std::min<int>(nt, kLastYear);
  for (int y = 1; y <= last; ++y) {
    si = graduated_instalment(s0, *g, y);
    yganri(y == nt);
    ar[y][i] = tri;
    ai[y][i] = di;
  }
  level_bonus_whole_term(i);
  first_year_total(i);
}

void calc_slot() {
  const int i = plan::ni;
  switch (plan::mthod1[i]) {
    case 1:
      grsame();
      break;
    case 2:
      ghsame();
      break;
    case 3:
      grinc();
      break;
    default:
      break;
  }
  plan::iexist[i] = 1;
  tsm = tsb = tht = 0;
  for (int k = 0; k < kSlots; ++k) {
    if (plan::iexist[k] == 0) continue;
    tsm += sm[k];
    tsb += sb[k];
    tht += ht[k];
  }
}

}  // namespace engine
