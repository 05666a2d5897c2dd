// SPDX-License-Identifier: GPL-2.0-or-later
// How a computed amount becomes whole yen: the planner's truncation, or rounding half up.
#include "engine/rounding.h"

#include <cmath>

#include "engine/amount.h"

namespace engine {

double to_yen(long double x, Rounding rounding) {
  const double d = static_cast<double>(x);
  const double whole = static_cast<double>(int45(d));
  // Below 2^52 the fraction d - whole is exact, so half up is decided without a
  // second rounding; beyond it a double holds no fraction.
  if (rounding == Rounding::truncate || !(std::fabs(d) < 4.5e15)) return whole;
  const double fraction = d - whole;
  if (d >= 0) return fraction >= 0.5 ? whole + 1 : whole;
  return fraction >= -0.5 ? whole : whole - 1;
}

}  // namespace engine
