// First-year payment of a graduated loan: its admissible range and the three ways to choose it.
#include <algorithm>
#include <cmath>

#include "engine/schedule.h"
#include "plan/plan.h"

namespace engine {

FirstYearRange first_year_range(int16_t slot) {
  FirstYearRange r{};
  r.a0 = static_cast<double>(static_cast<long double>(plan::rentm[slot]) * plan::man);
  r.r0 = static_cast<double>(static_cast<long double>(plan::ritu[0][slot]) / plan::mth);
  r.mt = static_cast<double>(plan::kterm[slot]) * 12;
  r.rn = std::pow(1 + r.r0, r.mt);
  r.low = static_cast<double>(int45(static_cast<double>(static_cast<long double>(r.a0) * r.r0)));
  const long double denominator = static_cast<long double>(r.rn) - 1;
  if (denominator == 0) {
    // Rate 0: the limit of the level instalment, the principal over the periods.
    r.high = static_cast<double>(
        int45(r.mt != 0 ? static_cast<double>(r.a0 / static_cast<long double>(r.mt)) : r.a0));
  } else {
    r.high = static_cast<double>(
        int45(static_cast<double>(static_cast<long double>(r.a0) * r.r0 * r.rn / denominator)));
  }
  return r;
}

FirstYearChoice first_year_interest(const FirstYearRange& r) { return {r.low, 1.0}; }

FirstYearChoice first_year_level(const FirstYearRange& r) {
  const long double denominator = static_cast<long double>(r.rn) - 1;
  // At rate 0 the ratio has no value; the solver then works from the payment itself.
  const double dinc = denominator == 0 ? 1.0 : static_cast<double>(r.rn / denominator);
  return {r.high, dinc};
}

std::optional<FirstYearChoice> first_year_amount(const FirstYearRange& r, double amount) {
  // A negative monthly part (only a plan file can hold one) turns the limits
  // round; the admissible amounts still lie between them.
  if (!(amount >= std::min(r.low, r.high) && amount <= std::max(r.low, r.high))) return std::nullopt;
  if (r.low != 0) return FirstYearChoice{amount, static_cast<double>(amount / static_cast<long double>(r.low))};
  // The first month's interest truncates to 0: the ratio is taken to the exact
  // interest instead (the solver works from the payment itself at rate 0).
  const long double interest = static_cast<long double>(r.a0) * r.r0;
  return FirstYearChoice{amount, interest != 0 ? static_cast<double>(amount / interest) : 1.0};
}

void set_first_year(const FirstYearChoice& c) {
  s0 = c.s0;
  plan::dinc = c.dinc;
}

}  // namespace engine
