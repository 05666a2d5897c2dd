// SPDX-License-Identifier: GPL-2.0-or-later
// The arithmetic every schedule shares, written once: the 80-bit product rule, the rate of a
// period, the interest of a period, the level instalment, the equal share and 万 to yen.
#pragma once

#include <cfloat>
#include <cmath>

#include "engine/amount.h"
#include "engine/power.h"
#include "engine/rounding.h"
#include "engine/x87_pair.h"

namespace engine {

// Every figure is the original program's, which worked each chain of arithmetic in the
// x87's 80-bit registers (64-bit significand) and stored the result as a double. Rounded
// to 64 bits and then to 53, a product is not always the product rounded once to 53
// bits, and truncation to the yen turns that last bit into a yen now and then: these
// casts are what the figures depend on, not noise to simplify away. `long double` is the
// x87 format with GCC and Clang on x86; a target without it needs a type here that rounds
// the same, and nowhere else (every chain of the engine is written with x87_real).
#if LDBL_MANT_DIG == 64
using x87_real = long double;
inline bool is_nan(x87_real x) { return std::isnan(x); }
inline bool is_finite(x87_real x) { return std::isfinite(x); }
#elif LDBL_MANT_DIG == 113
// WebAssembly: long double is binary128; every operation is rounded as the x87 rounds it, on
// pairs of doubles where they can tell the rounding, in binary128 where they cannot.
inline long double quad_fma(long double a, long double b, long double c) { return std::fmal(a, b, c); }
using x87_real = X87Pair<long double, quad_fma>;
#else
#error "no x87 arithmetic for this long double"
#endif

#if LDBL_MANT_DIG == 64
// a × b worked in an 80-bit register and stored as a double: the product rule.
inline double x87_product(double a, double b) { return static_cast<double>(static_cast<x87_real>(a) * b); }

// a / b worked in an 80-bit register and stored as a double.
inline double x87_quotient(double a, double b) { return static_cast<double>(static_cast<x87_real>(a) / b); }

// 1 + r worked in an 80-bit register and rounded once more as it is passed to the power
// function, a double function: the base of every power of the engine. A plain double sum
// differs in the last bit now and then for rates below 2^-11 a period.
inline double x87_one_plus(double r) { return static_cast<double>(1 + static_cast<x87_real>(r)); }
#else
// The same, each a double operation where the rounding to 64 bits cannot tell.
inline double x87_product(double a, double b) { return x87_real::stored_product(a, b); }
inline double x87_quotient(double a, double b) { return x87_real::stored_quotient(a, b); }
inline double x87_one_plus(double r) { return x87_real::stored_sum(1, r); }
#endif

// first + first q + ... + first q^(n - 1) as the loop "sum += term; term *= q" works it in 80 bits.
inline x87_real x87_geometric_sum(x87_real first, x87_real q, int n) {
#if LDBL_MANT_DIG == 64
  x87_real sum = 0;
  x87_real term = first;
  for (int i = 0; i < n; ++i) {
    sum += term;
    term *= q;
  }
  return sum;
#else
  return x87_real::geometric_sum(first, q, n);
#endif
}

// The plan's fixed units, its working settings man, mth and bou (which never change): yen per
// 万, and the divisors of a yearly percentage for the rate of a month and of a bonus period. The
// engine works with these, so a loan on values reads nothing of the plan in memory.
inline constexpr int kYenPerMan = 10000;
inline constexpr int kMonthDivisor = 1200;
inline constexpr int kBonusDivisor = 200;

// An amount in 万 (plan units) in yen.
inline double man_to_yen(double man_units) { return x87_product(man_units, kYenPerMan); }

// The rate of one period for an annual percentage and the periods of a year times 100
// (kMonthDivisor for months, kBonusDivisor for bonus periods).
inline double rate_per_period(double percent, int divisor) { return x87_quotient(percent, divisor); }

// A figure of the arithmetic made whole yen: truncated as the planner does (int45), or
// half up on request (loan-schedule --rounding nearest).
inline double whole_yen(double x, Rounding rounding = Rounding::truncate) {
  return rounding == Rounding::truncate ? static_cast<double>(int45(x)) : to_yen(x, rounding);
}

// The interest of one period on a balance, truncated to the yen.
inline double period_interest(double balance, double rate, Rounding rounding = Rounding::truncate) {
  return whole_yen(x87_product(balance, rate), rounding);
}

// amount / periods truncated to the yen: the principal of each equal-principal period.
inline double equal_share(double amount, double periods, Rounding rounding = Rounding::truncate) {
  return whole_yen(x87_quotient(amount, periods), rounding);
}

// The level instalment int45(balance * r0 * g / (g - 1)) that repays balance over mt
// periods at r0 a period, g = (1 + r0)^mt; at rate 0 the limit balance / mt.
inline double level_instalment(double balance, double r0, double g, double mt, Rounding rounding = Rounding::truncate) {
  const x87_real denominator = static_cast<x87_real>(g) - 1;
  // Rate 0 (or too small to register): the limit of the formula, balance / periods.
  if (denominator == 0) return mt != 0 ? equal_share(balance, mt, rounding) : whole_yen(balance, rounding);
  return whole_yen(static_cast<double>(static_cast<x87_real>(balance) * r0 * g / denominator), rounding);
}

// The same over `periods` periods at `rate` a period.
inline double level_instalment_over(double balance, double rate, double periods,
                                    Rounding rounding = Rounding::truncate) {
  return level_instalment(balance, rate, power(x87_one_plus(rate), periods), periods, rounding);
}

// A graduated loan's monthly instalment of loan year `year` (1-based): the first-year
// payment grown by `growth` a year, times `factor` (the reductions of prepayments).
inline double graduated_instalment(double first, double growth, int year, x87_real factor = 1,
                                   Rounding rounding = Rounding::truncate) {
  return whole_yen(static_cast<double>(static_cast<x87_real>(first) *
                                       power(x87_one_plus(growth), static_cast<double>(year - 1)) * factor),
                   rounding);
}

}  // namespace engine
