// SPDX-License-Identifier: GPL-2.0-or-later
// The x87's 80-bit arithmetic (64-bit significand, round to nearest even) on doubles, with
// X87Emulated behind it where doubles cannot tell the rounding.
//
// A value is the unevaluated sum hi + lo of two doubles: hi is the value rounded to a double (what
// a store gives: the x87 rounds the 64-bit register to 53 bits, a second rounding) and lo the exact
// rest, 11 bits at most. A sum or quotient forms its exact result as a short sum of doubles with
// error-free transformations (Knuth's sum, Dekker's product on Veltkamp's halves, the remainder of
// a quotient) and rounds that sum to 64 bits explicitly, ties to even; a product is that of the two
// 64-bit significands as integers (faster in WebAssembly than the doubles' own steps), rounded at
// bit 64. Sums and products are rounded exactly; a quotient is known only within 2^-35 of the last
// bit, and is never exactly a tie, so it is rounded here when it is that far from one (all but
// about one in 10^10). Where a value leaves the range of doubles (the x87 reaches 2^±16384), a sum
// cannot be told (a tie at bit 64 with inexact parts) or a quotient is that near a tie, the
// operation is X87Emulated's, and a value beyond the doubles is held scaled.
#pragma once
#include <cfloat>
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "engine/x87_emulated.h"

// Every step below is one rounding of a double: no wider intermediate, no fused operation.
static_assert(FLT_EVAL_METHOD == 0, "doubles must be worked as doubles");

namespace engine {

template <typename Quad, Quad (*fma)(Quad, Quad, Quad)>
class X87Pair {
  using Emulated = X87Emulated<Quad, fma>;
  __extension__ typedef unsigned __int128 QuadBits;  // a GCC and Clang type, not ISO C++

 public:
  constexpr X87Pair() = default;
  // Integers and doubles are exact; a long double literal is rounded once to 64 bits.
  template <typename T>
  requires std::is_arithmetic_v<T> || std::is_same_v<T, Quad>
  constexpr X87Pair(T value) : X87Pair(converted(value)) {}  // NOLINT: converts as long double does

  // The store: the 64-bit value rounded to a double.
  explicit constexpr operator double() const { return scale_ == 0 ? hi_ : static_cast<double>(quad()); }
  // Truncated toward 0, as a cast of long double.
  explicit operator std::int64_t() const {
    if (scale_ == 0 && magnitude(hi_) < 0x1p63) {
      const auto whole = static_cast<std::int64_t>(hi_);
      // hi not whole: hi + lo lies between the same integers as hi (|lo| is under half of hi's ulp).
      if (lo_ == 0 || static_cast<double>(whole) != hi_) return whole;
      return whole + static_cast<std::int64_t>(hi_ > 0 ? std::floor(lo_) : std::ceil(lo_));
    }
    return static_cast<std::int64_t>(quad());
  }
  // The exact value in binary128.
  constexpr Quad quad() const {
    const Quad v = lo_ == 0 ? static_cast<Quad>(hi_) : static_cast<Quad>(hi_) + static_cast<Quad>(lo_);  // -0 kept
    return scale_ == 0 ? v : scaled(v, scale_);
  }

  [[gnu::always_inline]] friend X87Pair operator+(X87Pair a, X87Pair b) {
    if ((a.scale_ | b.scale_) == 0) {
      X87Pair r;
      const Sum s = two_sum(a.hi_, b.hi_);
      if (a.lo_ == 0 && b.lo_ == 0) {
        // Two doubles: the sum is s + error exactly.
        if (ordinary(s.value) && rounded(s.value, s.error, 0, 0, r)) return r;
        if (s.value == 0) return pair(s.value, 0);  // x - x is +0, -0 + -0 is -0, as in any IEEE sum
      } else {
        // The sum of two pairs (Joldes, Muller, Popescu 2017, AccurateDWPlusDW), each step exact
        // and what it rounded carried in tail: a + b = z + tail exactly but for tail's own rounding.
        const Sum t = two_sum(a.lo_, b.lo_);
        const Sum c = two_sum(s.error, t.value);
        const Sum v = two_sum(s.value, c.value);
        // Mostly the lo parts and the error of a.hi + b.hi add up exactly: a + b is then v.
        if (t.error == 0 && c.error == 0) {
          if (ordinary(v.value) && rounded(v.value, v.error, 0, 0, r)) return r;
          if (v.value == 0) return pair(0, 0);
        }
        const Sum w = two_sum(t.error, v.error);
        const Sum z = two_sum(v.value, w.value);
        const double tail = c.error + w.error;
        if (ordinary(z.value) && rounded(z.value, z.error, tail, 0x1p-52 * magnitude(tail), r)) return r;
        if (z.value == 0 && tail == 0) return pair(0, 0);
      }
    }
    return emulated(a, b, [](Emulated x, Emulated y) { return x + y; });
  }
  [[gnu::always_inline]] friend X87Pair operator-(X87Pair a, X87Pair b) { return a + (-b); }

  [[gnu::always_inline]] friend X87Pair operator*(X87Pair a, X87Pair b) {
    if ((a.scale_ | b.scale_) == 0) {
      if (ordinary(a.hi_) && ordinary(b.hi_)) {
        X87Pair r;
        if (wide_product(a, b, r)) return r;
      } else if ((a.hi_ == 0 || b.hi_ == 0) && is_finite(a) && is_finite(b)) {
        return pair(a.hi_ * b.hi_, 0);  // a factor 0: a signed 0, in the x87 as in doubles
      }
    }
    return emulated(a, b, [](Emulated x, Emulated y) { return x * y; });
  }

  [[gnu::always_inline]] friend X87Pair operator/(X87Pair a, X87Pair b) {
    if ((a.scale_ | b.scale_) == 0 && moderate(b.hi_)) {
      const double q = a.hi_ / b.hi_;
      if (moderate(q)) {
        // a - q b = r + a.lo - q b.lo, r exact (the remainder of a rounded quotient is a double);
        // the rest divided by b is the correction c, within err of the exact one.
        const double p = q * b.hi_;
        const double r = (a.hi_ - p) - product_error(halves(q), halves(b.hi_), p);
        const double dividend = r + a.lo_;
        const double lo_part = q * b.lo_;
        const double rest = dividend - lo_part;
        const double c = rest / b.hi_;
        const bool exact = r == 0 && a.lo_ == 0 && b.lo_ == 0;
        // 2^-53 of c for its rounding and again for b.lo left out of the divisor, 2^-53 of each
        // rounded term of the rest over b, all doubled.
        const double err =
            exact ? 0
                  : 0x1p-51 * (magnitude(c) +
                               (magnitude(dividend) + magnitude(lo_part) + magnitude(rest)) / magnitude(b.hi_));
        const Sum v = two_sum(q, c);
        X87Pair out;
        if (rounded(v.value, v.error, 0, err, out)) return out;
      } else if (a.hi_ == 0) {
        return pair(q, 0);  // 0 / b: a signed 0
      }
    }
    return emulated(a, b, [](Emulated x, Emulated y) { return x / y; });
  }

  // a × b, a / b and a + b of two doubles worked in 64 bits and stored as a double, the engine's
  // most frequent chains: the double result rounded once, unless the exact one lies within 2^-10
  // of the last bit of a point halfway between doubles, where the rounding to 64 bits could put
  // it on that point (about one in 500); that, and a value outside the doubles' middle range,
  // is the whole operation's.
  [[gnu::always_inline]] static double stored_product(double a, double b) {
    const double p = a * b;
    if (ordinary(a) && ordinary(b) && ordinary(p) && stored_as(p, product_error(halves(a), halves(b), p))) return p;
    return whole_product(a, b);
  }
  [[gnu::always_inline]] static double stored_quotient(double a, double b) {
    const double q = a / b;
    if (moderate(b) && moderate(q)) {
      // a - q b, exact (as in operator/), over b: within 2^-52 of the exact rest of q.
      const double p = q * b;
      const double r = (a - p) - product_error(halves(q), halves(b), p);
      if (stored_as(q, r / b)) return q;
    }
    return whole_quotient(a, b);
  }
  [[gnu::always_inline]] static double stored_sum(double a, double b) {
    const Sum s = two_sum(a, b);
    if (stored_as(s.value, s.error)) return s.value;
    return whole_sum(a, b);
  }

  // first + first ratio + first ratio^2 + ..., n terms, as the loop "sum += term; term *= ratio"
  // rounds each sum and product to 64 bits (the growth-rate solver's sum). Positive and
  // ordinary, the loop keeps its values as whole significands, never as pairs.
  static X87Pair geometric_sum(X87Pair first, X87Pair ratio, int n) {
    if (n > 0 && (first.scale_ | ratio.scale_) == 0 && first.hi_ > 0 && ratio.hi_ > 0 && ordinary(first.hi_) &&
        ordinary(ratio.hi_)) {
      const Wide q = wide(ratio);
      Wide term = wide(first);
      Wide sum = term;  // 0 + the first term
      bool within = true;
      for (int i = 1; i < n && within; ++i) {
        term = wide_times(term, q);
        sum = wide_plus(sum, term);
        within = wide_field(term.field) && wide_field(sum.field);
      }
      if (within) return from_wide(sum.m, sum.field, sum.sign);
    }
    X87Pair sum = 0;
    X87Pair term = first;
    for (int i = 0; i < n; ++i) {
      sum += term;
      term *= ratio;
    }
    return sum;
  }

  constexpr X87Pair operator-() const { return X87Pair(-hi_, -lo_, scale_); }
  [[gnu::always_inline]] X87Pair& operator+=(X87Pair b) { return *this = *this + b; }
  [[gnu::always_inline]] X87Pair& operator-=(X87Pair b) { return *this = *this - b; }
  [[gnu::always_inline]] X87Pair& operator*=(X87Pair b) { return *this = *this * b; }
  [[gnu::always_inline]] X87Pair& operator/=(X87Pair b) { return *this = *this / b; }

  // hi is the value rounded, so pairs order as (hi, lo) do.
  friend constexpr bool operator==(X87Pair a, X87Pair b) {
    if ((a.scale_ | b.scale_) == 0) return a.hi_ == b.hi_ && a.lo_ == b.lo_;
    return a.quad() == b.quad();
  }
  friend constexpr std::partial_ordering operator<=>(X87Pair a, X87Pair b) {
    if ((a.scale_ | b.scale_) == 0) {
      const std::partial_ordering high = a.hi_ <=> b.hi_;
      return high == std::partial_ordering::equivalent ? a.lo_ <=> b.lo_ : high;
    }
    const Quad x = a.quad();
    const Quad y = b.quad();
    if (x < y) return std::partial_ordering::less;
    if (x > y) return std::partial_ordering::greater;
    if (x == y) return std::partial_ordering::equivalent;
    return std::partial_ordering::unordered;
  }

  friend constexpr bool is_nan(X87Pair x) { return x.hi_ != x.hi_; }
  friend constexpr bool is_finite(X87Pair x) { return x.scale_ != 0 || x.hi_ - x.hi_ == 0; }

 private:
  struct Sum {
    double value, error;
  };
  struct Halves {
    double big, small;  // 26 significant bits at most each (Veltkamp)
  };

  constexpr X87Pair(double hi, double lo, int scale) : hi_(hi), lo_(lo), scale_(scale) {}
  static constexpr X87Pair pair(double hi, double lo) { return X87Pair(hi, lo, 0); }

  template <typename T>
  static constexpr X87Pair converted(T value) {
    if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double> ||
                  (std::is_integral_v<T> && std::numeric_limits<T>::digits <= DBL_MANT_DIG)) {
      return pair(static_cast<double>(value), 0);
    } else {
      return from_quad(Emulated(value).quad());
    }
  }

  // A 64-bit value in binary128 as a pair, or scaled when it is beyond the doubles.
  static constexpr X87Pair from_quad(Quad q) {
    const double hi = static_cast<double>(q);
    if (q != q || q - q != 0 || q == 0) return pair(hi, 0);  // NaN, infinity, a signed 0
    const Quad rest = q - static_cast<Quad>(hi);
    const double lo = static_cast<double>(rest);
    if (hi - hi == 0 && static_cast<Quad>(lo) == rest) return pair(hi, lo);
    const int e = exponent(q);
    const Quad m = scaled(q, -e);
    const double m_hi = static_cast<double>(m);
    return X87Pair(m_hi, static_cast<double>(m - static_cast<Quad>(m_hi)), e);
  }

  // The exponent of a finite nonzero binary128.
  static constexpr int exponent(Quad q) {
    const int field = static_cast<int>((__builtin_bit_cast(QuadBits, q) >> 112) & 0x7FFF);
    return field != 0 ? field - 16383 : exponent(q * power_of_two(256)) - 256;
  }
  static constexpr Quad power_of_two(int k) {
    return __builtin_bit_cast(Quad, static_cast<QuadBits>(k + 16383) << 112);
  }
  // q 2^k in two exact steps (each factor a normal binary128).
  static constexpr Quad scaled(Quad q, int k) { return q * power_of_two(k / 2) * power_of_two(k - k / 2); }

  // v + rest, v the double nearest it and rest its exact rest or within 2^-52 of it, rounded to
  // 64 bits and then to a double is v: rest is clear of the point halfway to the next double by
  // far more than the rounding to 64 bits (2^-11 of that) moves it. (Below a power of two, the
  // next double is half as far, but a power of two is even: a tie there is rounded to it.)
  // v ordinary.
  [[gnu::always_inline]] static bool stored_as(double v, double rest) {
    if (!ordinary(v)) return false;
    const std::uint64_t field = __builtin_bit_cast(std::uint64_t, v) & 0x7FF0000000000000;
    const double half = __builtin_bit_cast(double, field - (std::uint64_t{53} << 52));
    return magnitude(rest) < half * (1 - 0x1p-10);
  }
  [[gnu::noinline]] static double whole_product(double a, double b) { return static_cast<double>(X87Pair(a) * b); }
  [[gnu::noinline]] static double whole_quotient(double a, double b) { return static_cast<double>(X87Pair(a) / b); }
  [[gnu::noinline]] static double whole_sum(double a, double b) { return static_cast<double>(X87Pair(a) + b); }

  template <typename Op>
  [[gnu::noinline, gnu::cold]] static X87Pair emulated(X87Pair a, X87Pair b, Op op) {
    return from_quad(op(Emulated(a.quad()), Emulated(b.quad())).quad());
  }

  static constexpr double magnitude(double x) { return x < 0 ? -x : x; }
  // 2^-below <= |x| < 2^(above + 1): from x's exponent field, false for 0, infinities and NaNs.
  template <int below, int above>
  static bool within(double x) {
    const std::uint64_t field = (__builtin_bit_cast(std::uint64_t, x) >> 52) & 0x7FF;
    return field - static_cast<std::uint64_t>(1023 - below) <= static_cast<std::uint64_t>(below + above);
  }
  // Where every error term below is a normal double and nothing overflows.
  static bool ordinary(double x) { return within<900, 900>(x); }
  // The same for a quotient and its divisor, whose product with the other's lo part is formed.
  static bool moderate(double x) { return within<450, 450>(x); }

  // An ordinary pair's 64-bit value as a whole m, 2^63 <= m < 2^64, counted in units of
  // 2^(field - 1086): hi's significand and lo (a whole number of units, 10 bits at most) in one.
  struct Wide {
    std::uint64_t m;
    int field;
    std::uint64_t sign;
  };
  static constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1;
  static constexpr std::uint64_t kHidden = std::uint64_t{1} << 52;
  [[gnu::always_inline]] static Wide wide(X87Pair a) {
    const std::uint64_t bits = __builtin_bit_cast(std::uint64_t, a.hi_);
    Wide w{((bits & kFraction) | kHidden) << 11, static_cast<int>((bits >> 52) & 0x7FF), bits & kSignBit};
    if (a.lo_ != 0) {
      const std::uint64_t lo = __builtin_bit_cast(std::uint64_t, a.lo_);
      const int lo_field = static_cast<int>((lo >> 52) & 0x7FF);
      const bool below = ((lo ^ bits) & kSignBit) != 0;  // the value is under hi
      if (below && (bits & kFraction) == 0) {
        // Under a power of two hi: in units half as large, m = 2^64 - |lo| (wrapping at 2^64).
        --w.field;
        w.m = 0 - (((lo & kFraction) | kHidden) >> (w.field - lo_field - 11));
      } else {
        const std::uint64_t units = ((lo & kFraction) | kHidden) >> (w.field - lo_field - 11);
        w.m = below ? w.m - units : w.m + units;
      }
    }
    return w;
  }
  // m 2^(field - 1086) (2^63 <= m < 2^64, exact) as a pair: hi the double nearest, lo the rest.
  [[gnu::always_inline]] static X87Pair from_wide(std::uint64_t m, int field, std::uint64_t sign) {
    std::uint64_t q = m >> 11;
    const std::uint64_t rest = m & 0x7FF;
    const bool up = rest > 0x400 || (rest == 0x400 && (q & 1) != 0);
    q += up ? 1 : 0;
    // q = 2^53 carries into the exponent field, as it should.
    const double hi = __builtin_bit_cast(double, sign | ((static_cast<std::uint64_t>(field) << 52) + q - kHidden));
    const auto units = static_cast<std::int64_t>(rest) - (up ? 0x800 : 0);
    const double unit = __builtin_bit_cast(double, static_cast<std::uint64_t>(field - 63) << 52);
    return pair(hi, static_cast<double>(sign != 0 ? -units : units) * unit);
  }
  // Fields whose values and units are ordinary doubles.
  static bool wide_field(int field) { return field >= 1023 - 890 && field <= 1023 + 890; }

  // x y exactly rounded, as a whole: the 128-bit product of the wholes, made of 32-bit halves
  // (WebAssembly has no wider multiply).
  [[gnu::always_inline]] static Wide wide_times(Wide x, Wide y) {
    const std::uint64_t x1 = x.m >> 32, x0 = x.m & 0xFFFFFFFF, y1 = y.m >> 32, y0 = y.m & 0xFFFFFFFF;
    const std::uint64_t p00 = x0 * y0, p01 = x0 * y1, p10 = x1 * y0;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFF) + (p10 & 0xFFFFFFFF);
    std::uint64_t high = x1 * y1 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
    std::uint64_t low = (middle << 32) | (p00 & 0xFFFFFFFF);
    int field = x.field + y.field - 1022;
    if ((high & kSignBit) == 0) {
      high = (high << 1) | (low >> 63);
      low <<= 1;
      --field;
    }
    return rounded_wide(high, low, field, x.sign ^ y.sign);
  }
  // x + y of the same sign exactly rounded, as a whole: the wholes aligned in two 64-bit words.
  // The smaller's bits shifted out of them never count: they are lost only where it lies 64
  // bits or more below, and then low is under 2^63, short of a tie, whatever they are.
  [[gnu::always_inline]] static Wide wide_plus(Wide x, Wide y) {
    if (x.field < y.field) {
      const Wide t = x;
      x = y;
      y = t;
    }
    const int shift = x.field - y.field;
    std::uint64_t small_high = 0;
    std::uint64_t small_low = 0;
    if (shift == 0) {
      small_high = y.m;
    } else if (shift < 64) {
      small_high = y.m >> shift;
      small_low = y.m << (64 - shift);
    } else if (shift < 128) {
      small_low = y.m >> (shift - 64);
    }
    std::uint64_t high = x.m + small_high;
    std::uint64_t low = small_low;
    int field = x.field;
    if (high < x.m) {  // a carry out of 128 bits: one bit lower (low's last bit is 0 here)
      low = (low >> 1) | (high << 63);
      high = (high >> 1) | kSignBit;
      ++field;
    }
    return rounded_wide(high, low, field, x.sign);
  }
  // high (2^63 <= high) and the bits below it in low, rounded to high's 64 bits, ties to even.
  [[gnu::always_inline]] static Wide rounded_wide(std::uint64_t high, std::uint64_t low, int field,
                                                  std::uint64_t sign) {
    if (low > kSignBit || (low == kSignBit && (high & 1) != 0)) {
      if (++high == 0) {
        high = kSignBit;
        ++field;
      }
    }
    return {high, field, sign};
  }

  // a b of ordinary pairs, exactly rounded. False where the result is not ordinary.
  [[gnu::always_inline]] static bool wide_product(X87Pair a, X87Pair b, X87Pair& out) {
    const Wide p = wide_times(wide(a), wide(b));
    if (!wide_field(p.field)) return false;
    out = from_wide(p.m, p.field, p.sign);
    return true;
  }

  static Sum two_sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
  }
  static Halves halves(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double big = c - (c - a);
    return {big, a - big};
  }
  // a b - p exactly, p the rounded product (Dekker).
  static double product_error(Halves a, Halves b, double p) {
    return ((a.big * b.big - p) + a.big * b.small + a.small * b.big) + a.small * b.small;
  }

  // h + l + tail (within err) rounded to 64 bits into out, h ordinary and the double nearest
  // h + l; false where the rounding is not certain. With err 0, h + l + tail is exact and tail
  // is 0 (a sum, a product of doubles) or (l - k u) ± u/2 is exact for a whole k (a product,
  // whose parts are multiples of 2^-42 of the last bit kept, u).
  [[gnu::always_inline]] static bool rounded(double h, double l, double tail, double err, X87Pair& out) {
    constexpr std::uint64_t kExponentBits = 0x7FF0000000000000;
    constexpr std::uint64_t kFractionBits = 0x000FFFFFFFFFFFFF;
    const std::uint64_t bits = __builtin_bit_cast(std::uint64_t, h);
    const std::uint64_t field = bits & kExponentBits;
    // u, the last bit kept, 2^-63 of h's power of two, half that just under a power of two.
    double u = __builtin_bit_cast(double, field - (std::uint64_t{63} << 52));
    double inverse = __builtin_bit_cast(double, (std::uint64_t{2046 + 63} << 52) - field);
    const double below_h = l + tail;  // its sign is that of the exact sum
    if ((bits & kFractionBits) == 0 && (h > 0 ? below_h < 0 : below_h > 0)) {
      u *= 0.5;
      inverse *= 2;
    }
    // l / u (exact, or under 2^-1022) made whole, ties to even: the rounding, when l is all the rest.
    constexpr double kWhole = 0x1.8p52;
    double k = (l * inverse + kWhole) - kWhole;
    if (tail != 0 || err != 0) {
      if (magnitude(tail) > 0.125 * u) return false;
      const double d = l - k * u;  // exact
      const double half = 0.5 * u;
      const double above = (d - half) + tail;  // the sum less the point halfway to h + (k + 1) u
      const double under = (d + half) + tail;  // the sum less the point halfway to h + (k - 1) u
      if (err == 0) {
        const bool odd = (static_cast<std::int64_t>(k) & 1) != 0;
        if (above > 0 || (above == 0 && odd)) {
          k += 1;
        } else if (under < 0 || (under == 0 && odd)) {
          k -= 1;
        }
      } else {
        const double margin = err + 0x1p-50 * u;  // err and the rounding of above and under
        if (!(magnitude(above) > margin && magnitude(under) > margin)) return false;
        if (above > 0) {
          k += 1;
        } else if (under < 0) {
          k -= 1;
        }
      }
    }
    const Sum v = two_sum(h, k * u);
    out = pair(v.value, v.error);
    return true;
  }

  double hi_ = 0;  // the value rounded to a double
  double lo_ = 0;  // the rest, exact
  int scale_ = 0;  // not 0: beyond the doubles, the value is (hi + lo) 2^scale, hi in [1, 2)
};

}  // namespace engine
