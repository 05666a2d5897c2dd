// SPDX-License-Identifier: GPL-2.0-or-later
// a × b + c rounded once, as std::fma gives it, on doubles alone: for a target whose C library
// works fma on integers in software (musl in WebAssembly), where it is most of power()'s time.
//
// The exact product is p + e (Dekker's product on Veltkamp's halves), c + p is s + t exactly
// (Knuth's sum); t + e is then rounded to odd (toward 0, the last bit set where it was inexact),
// and s plus that rounded once to nearest is the fused result (Boldo and Melquiond, "Emulation
// of FMA and correctly rounded sums: proved algorithms using rounding to odd", IEEE Trans.
// Computers 57(4), 2008). Every step is exact or one rounding, where no term leaves the normal
// doubles: operands whose exponents may take one there go to std::fma.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

// Every step below is one rounding of a double: no wider intermediate, no fused operation.
static_assert(FLT_EVAL_METHOD == 0, "doubles must be worked as doubles");

namespace engine {

namespace fused_detail {

inline std::uint64_t exponent_field(double x) { return (__builtin_bit_cast(std::uint64_t, x) >> 52) & 0x7FF; }

// The two halves of a, 26 significant bits at most each, a = big + small exactly (Veltkamp).
struct Halves {
  double big, small;
};
inline Halves halves(double a) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double big = c - (c - a);
  return {big, a - big};
}

}  // namespace fused_detail

// a b - p exactly for p = a × b rounded, as std::fma(a, b, -p) gives it, where a, b and p lie
// within 2^±450 and the rest is 0 or within the normal doubles (Dekker).
[[gnu::always_inline]] inline double product_rest(double a, double b, double p) {
  const fused_detail::Halves x = fused_detail::halves(a);
  const fused_detail::Halves y = fused_detail::halves(b);
  return ((x.big * y.big - p) + x.big * y.small + x.small * y.big) + x.small * y.small;
}

// std::fma(a, b, c), bit for bit; the steps are doubles' own where a and b lie within 2^±450
// and c within 2^±900 (or is 0), std::fma's elsewhere (zeros, subnormals, infinities, NaNs).
[[gnu::always_inline]] inline double fused_multiply_add(double a, double b, double c) {
  using fused_detail::exponent_field;
  // Exponent fields within 1023 ± 450 for a and b, and 1023 ± 900 for c or c == 0: the product
  // and its error (2^-106 of it and more) are normal doubles, so is every sum below, and
  // nothing overflows (the halves of a factor under 2^451 are far from it).
  constexpr std::uint64_t kFactorLow = 1023 - 450, kFactorSpan = 900;
  constexpr std::uint64_t kAddendLow = 1023 - 900, kAddendSpan = 1800;
  const bool factors = exponent_field(a) - kFactorLow <= kFactorSpan && exponent_field(b) - kFactorLow <= kFactorSpan;
  const bool addend = c == 0 || exponent_field(c) - kAddendLow <= kAddendSpan;
  if (!(factors && addend)) [[unlikely]] {
    // A factor 0 (and the rest finite): 0 × b is an exact signed 0, and the sum is rounded once.
    if ((a == 0 || b == 0) && std::isfinite(a) && std::isfinite(b)) return a * b + c;
    return std::fma(a, b, c);
  }
  // a b = p + e exactly.
  const double p = a * b;
  const double e = product_rest(a, b, p);
  // c + p = s + t exactly.
  const double s = c + p;
  const double pp = s - c;
  const double t = (c - (s - pp)) + (p - pp);
  // t + e = v + w exactly; v rounded to odd where w is not 0: v is already odd, or the odd
  // neighbour on w's side is the one next to it (w's side is away from 0 when w and v agree
  // in sign). v is not 0 where w is not: a sum is exact near 0. Without a branch (faster in
  // WebAssembly): a step of 0 or 1 on v's bits, negated toward 0.
  const double v = t + e;
  const double ee = v - t;
  const double w = (t - (v - ee)) + (e - ee);
  const std::uint64_t v_bits = __builtin_bit_cast(std::uint64_t, v);
  const std::uint64_t w_bits = __builtin_bit_cast(std::uint64_t, w);
  const std::uint64_t step = static_cast<std::uint64_t>((w_bits << 1) != 0) & ~v_bits & 1;
  const std::uint64_t toward_w = ((w_bits ^ v_bits) >> 63) == 0 ? step : 0 - step;
  return s + __builtin_bit_cast(double, v_bits + toward_w);
}

}  // namespace engine
