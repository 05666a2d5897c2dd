// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-License-Identifier: MIT
// x^y = exp(y log x), worked as Arm's optimized routines work it (Copyright (c) 2018, Arm
// Limited; MIT licence), the pow of glibc and musl: log(x) to about 68 bits in two parts,
// then exp of y times it. glibc on x86-64 runs its build with fused multiply-adds, and the
// fused steps are written out here (each rounded once on every target, see fused.h), so the
// result does not depend on the C library or the CPU.
#include "engine/power.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/fused.h"
#include "engine/power_tables.h"

// In WebAssembly (one thread), where a power costs several times what it does natively, power()
// remembers what it was last asked.
#if defined(__wasm__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define LOAN_POWER_REMEMBERS 1
#endif

namespace engine {
namespace {

using power_tables::kExp;
using power_tables::kLog;

std::uint64_t bits(double x) { return __builtin_bit_cast(std::uint64_t, x); }
double from_bits(std::uint64_t b) { return __builtin_bit_cast(double, b); }
std::uint32_t top12(double x) { return static_cast<std::uint32_t>(bits(x) >> 52); }

// a b - p exactly, p = a × b rounded: the fma's exact rest, Dekker's where there is no
// instruction. Every use below is of operands whose rest is a normal double or 0.
[[gnu::always_inline]] inline double rest_of_product(double a, double b, double p) {
#ifdef __wasm__
  return product_rest(a, b, p);
#else
  return std::fma(a, b, -p);
#endif
}

#if LOAN_POWER_UNFUSED
double fused(double a, double b, double c) { return a * b + c; }
#elif defined(__wasm__)
// a × b + c rounded once: the doubles' own steps in WebAssembly, which has no fma instruction
// (musl's fma works on integers, slowly).
[[gnu::always_inline]] inline double fused(double a, double b, double c) { return fused_multiply_add(a, b, c); }
#else
// The C library's fma, where the CPU has the instruction behind it.
[[gnu::always_inline]] inline double fused(double a, double b, double c) { return std::fma(a, b, c); }
#endif

constexpr int kLogBits = 7;
constexpr int kLogN = 1 << kLogBits;
constexpr std::uint64_t kLogOff = 0x3fe6955500000000;
constexpr double kLn2Hi = 0x1.62e42fefa3800p-1;
constexpr double kLn2Lo = 0x1.ef35793c76730p-45;
// log1p(r) - r = A[0] r^2 + A[1] r^3 + ..., scaled as the evaluation uses them.
constexpr double kLogPoly[7] = {
    -0x1p-1,
    0x1.555555555556p-2 * -2,
    -0x1.0000000000006p-2 * -2,
    0x1.999999959554ep-3 * 4,
    -0x1.555555529a47ap-3 * 4,
    0x1.2495b9b4845e9p-3 * -8,
    -0x1.0002b8b263fc3p-3 * -8,
};

// log(x) = y + *tail, for the bits ix of a positive normal x (a subnormal x normalised with
// the sign bit standing in for the exponent).
double log_inline(std::uint64_t ix, double* tail) {
  const std::uint64_t tmp = ix - kLogOff;
  const int i = static_cast<int>((tmp >> (52 - kLogBits)) % kLogN);
  const int k = static_cast<int>(static_cast<std::int64_t>(tmp) >> 52);
  const std::uint64_t iz = ix - (tmp & 0xfffULL << 52);
  const double z = from_bits(iz);
  const double kd = k;

  // log(x) = k ln2 + log(c) + log1p(z/c - 1); r = z/c - 1 is exact.
  const double invc = kLog[i].invc;
  const double logc = kLog[i].logc;
  const double logctail = kLog[i].logctail;
  // z invc - 1 rounded once: z invc = p + its rest exactly, and p - 1 is exact (p is near 1).
  const double p = z * invc;
  const double r = (p - 1.0) + rest_of_product(z, invc, p);

  const double t1 = fused(kd, kLn2Hi, logc);
  const double t2 = t1 + r;
  const double lo1 = fused(kd, kLn2Lo, logctail);
  const double lo2 = t1 - t2 + r;

  const double* A = kLogPoly;
  const double ar = A[0] * r;
  const double ar2 = r * ar;
  const double ar3 = r * ar2;
  const double hi = t2 + ar2;
  const double lo3 = rest_of_product(ar, r, ar2);
  const double lo4 = t2 - hi + ar2;
  const double poly = fused(ar2, fused(ar2, fused(r, A[6], A[5]), fused(r, A[4], A[3])), fused(r, A[2], A[1]));
  const double lo = fused(ar3, poly, lo1 + lo2 + lo3 + lo4);
  const double y = hi + lo;
  *tail = hi - y + lo;
  return y;
}

constexpr int kExpBits = 7;
constexpr int kExpN = 1 << kExpBits;
constexpr double kInvLn2N = 0x1.71547652b82fep0 * kExpN;
constexpr double kNegLn2HiN = -0x1.62e42fefa0000p-8;
constexpr double kNegLn2LoN = -0x1.cf79abc9e3b3ap-47;
constexpr double kShift = 0x1.8p52;
constexpr double kC2 = 0x1.ffffffffffdbdp-2;
constexpr double kC3 = 0x1.555555555543cp-3;
constexpr double kC4 = 0x1.55555cf172b91p-5;
constexpr double kC5 = 0x1.1111167a4d017p-7;
constexpr std::uint32_t kSignBias = 0x800 << kExpBits;

double overflow(std::uint32_t sign) {
  return sign ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}
double underflow(std::uint32_t sign) { return sign ? -0.0 : 0.0; }

// scale (1 + tmp) where it may overflow or underflow; sbits are the bits of scale with an
// exponent that may have run into the sign bit.
double special_case(double tmp, std::uint64_t sbits, std::uint64_t ki) {
  if ((ki & 0x80000000) == 0) {
    // k > 0: the exponent of scale may be up to 460 too large.
    sbits -= 1009ULL << 52;
    const double scale = from_bits(sbits);
    return 0x1p1009 * fused(scale, tmp, scale);
  }
  // k < 0: care in the subnormal range (glibc's build fuses nothing here).
  sbits += 1022ULL << 52;
  const double scale = from_bits(sbits);
  double y = scale + scale * tmp;
  if (std::fabs(y) < 1.0) {
    // Rounded to the right precision before it is scaled into the subnormal range.
    const double one = y < 0.0 ? -1.0 : 1.0;
    double lo = scale - y + scale * tmp;
    const double hi = one + y;
    lo = one - hi + y + lo;
    y = (hi + lo) - one;
    if (y == 0.0) y = from_bits(sbits & 0x8000000000000000);
  }
  return 0x1p-1022 * y;
}

// sign exp(x + xtail), |xtail| < 2^-8/N and |xtail| <= |x|; sign_bias kSignBias makes it negative.
double exp_inline(double x, double xtail, std::uint32_t sign_bias) {
  std::uint32_t abstop = top12(x) & 0x7ff;
  if (abstop - top12(0x1p-54) >= top12(512.0) - top12(0x1p-54)) {
    if (abstop - top12(0x1p-54) >= 0x80000000) {
      // Tiny x (0 among them).
      const double one = 1.0 + x;
      return sign_bias ? -one : one;
    }
    if (abstop >= top12(1024.0)) return (bits(x) >> 63) ? underflow(sign_bias) : overflow(sign_bias);
    abstop = 0;  // large x: the special case below
  }

  // exp(x) = 2^(k/N) exp(r), x = k ln2/N + r, r in [-ln2/2N, ln2/2N].
  double kd = fused(kInvLn2N, x, kShift);
  const std::uint64_t ki = bits(kd);
  kd -= kShift;
  // kd kNegLn2HiN is exact for |kd| < 2^17 (17 bits by 36): the fused step is then a sum.
  const double reduced = std::fabs(kd) < 0x1p17 ? kd * kNegLn2HiN + x : fused(kd, kNegLn2HiN, x);
  double r = fused(kd, kNegLn2LoN, reduced);
  r += xtail;
  const std::uint64_t idx = 2 * (ki % kExpN);
  const std::uint64_t top = (ki + sign_bias) << (52 - kExpBits);
  const double tail = from_bits(kExp[idx]);
  const std::uint64_t sbits = kExp[idx + 1] + top;
  const double r2 = r * r;
  const double tmp = fused(r2 * r2, fused(r, kC5, kC4), fused(r2, fused(r, kC3, kC2), tail + r));
  if (abstop == 0) return special_case(tmp, sbits, ki);
  const double scale = from_bits(sbits);
  return fused(scale, tmp, scale);
}

// 0: not an integer, 1: odd, 2: even; for the bits of a finite non-zero y.
int integer_kind(std::uint64_t iy) {
  const int e = static_cast<int>(iy >> 52 & 0x7ff);
  if (e < 0x3ff) return 0;
  if (e > 0x3ff + 52) return 2;
  if (iy & ((1ULL << (0x3ff + 52 - e)) - 1)) return 0;
  if (iy & (1ULL << (0x3ff + 52 - e))) return 1;
  return 2;
}

// A signalling NaN: a NaN with the quiet bit clear.
bool signalling(double x) { return 2 * (bits(x) ^ 0x0008000000000000) > 2 * 0x7ff8000000000000ULL; }

bool zero_inf_nan(std::uint64_t i) { return 2 * i - 1 >= 2 * bits(std::numeric_limits<double>::infinity()) - 1; }

// x^y, worked.
double worked_power(double x, double y) {
  std::uint32_t sign_bias = 0;
  std::uint64_t ix = bits(x);
  const std::uint64_t iy = bits(y);
  std::uint32_t topx = top12(x);
  const std::uint32_t topy = top12(y);
  const std::uint64_t inf = bits(std::numeric_limits<double>::infinity());
  if (topx - 0x001 >= 0x7ff - 0x001 || (topy & 0x7ff) - 0x3be >= 0x43e - 0x3be) {
    // x tiny, infinite or NaN, or |y| < 2^-65, |y| >= 2^63 or NaN.
    if (zero_inf_nan(iy)) {
      if (2 * iy == 0) return signalling(x) ? x + y : 1.0;
      if (ix == bits(1.0)) return signalling(y) ? x + y : 1.0;
      if (2 * ix > 2 * inf || 2 * iy > 2 * inf) return x + y;
      if (2 * ix == 2 * bits(1.0)) return 1.0;
      if ((2 * ix < 2 * bits(1.0)) == !(iy >> 63)) return 0.0;  // |x| < 1, y = inf or |x| > 1, y = -inf
      return y * y;
    }
    if (zero_inf_nan(ix)) {
      double x2 = x * x;
      if (ix >> 63 && integer_kind(iy) == 1) x2 = -x2;
      return iy >> 63 ? 1 / x2 : x2;
    }
    // x and y finite and non-zero.
    if (ix >> 63) {
      const int kind = integer_kind(iy);
      if (kind == 0) return std::numeric_limits<double>::quiet_NaN();
      if (kind == 1) sign_bias = kSignBias;
      ix &= 0x7fffffffffffffff;
      topx &= 0x7ff;
    }
    if ((topy & 0x7ff) - 0x3be >= 0x43e - 0x3be) {
      if (ix == bits(1.0)) return 1.0;
      if ((topy & 0x7ff) < 0x3be) return ix > bits(1.0) ? 1.0 + y : 1.0 - y;  // x^y ~ 1 + y log x
      return (ix > bits(1.0)) == (topy < 0x800) ? overflow(0) : underflow(0);
    }
    if (topx == 0) {
      // A subnormal x, normalised with a negative exponent.
      ix = bits(x * 0x1p52);
      ix &= 0x7fffffffffffffff;
      ix -= 52ULL << 52;
    }
  }

  double lo = 0;
#if LOAN_POWER_REMEMBERS
  // The solver asks for (1 + r)^n and (1 + r)^(n - 1) in turn: the log of the same x again.
  static std::uint64_t last_ix = 0;  // x = +0 never gets here
  static double last_hi = 0;
  static double last_lo = 0;
  if (ix != last_ix) {
    last_hi = log_inline(ix, &last_lo);
    last_ix = ix;
  }
  const double hi = last_hi;
  lo = last_lo;
#else
  const double hi = log_inline(ix, &lo);
#endif
  const double ehi = y * hi;
  const double elo = fused(y, lo, rest_of_product(y, hi, ehi));
  return exp_inline(ehi, elo, sign_bias);
}

}  // namespace

#if LOAN_POWER_REMEMBERS
// The schedules ask for the same powers again and again (a band's paths share their rates, the
// solver's steps come back to the same points): the last ones asked are looked up, 1,024 by the
// bits of x and y.
double power(double x, double y) {
  struct Remembered {
    std::uint64_t x = 0, y = 0;
    double value = 1;  // power(+0, +0)
  };
  static Remembered remembered[1024];
  const std::uint64_t ix = bits(x);
  const std::uint64_t iy = bits(y);
  Remembered& r = remembered[(ix * 0x9E3779B97F4A7C15 ^ iy * 0xC2B2AE3D27D4EB4F) >> 54];
  if (r.x != ix || r.y != iy) r = {ix, iy, worked_power(x, y)};
  return r.value;
}
#else
double power(double x, double y) { return worked_power(x, y); }
#endif

}  // namespace engine
