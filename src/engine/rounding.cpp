// How a computed amount becomes whole yen: the planner's truncation, or rounding half up.
#include "engine/rounding.h"

#include <cmath>

#include "engine/amount.h"

namespace engine {

double to_yen(long double x, Rounding rounding) {
  const double d = static_cast<double>(x);
  if (rounding == Rounding::truncate) return static_cast<double>(int45(d));
  return static_cast<double>(int45(static_cast<double>(std::floor(static_cast<long double>(d) + 0.5L))));
}

}  // namespace engine
