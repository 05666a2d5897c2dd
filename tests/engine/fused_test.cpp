// SPDX-License-Identifier: GPL-2.0-or-later
// fused_multiply_add, the fma of power() in WebAssembly, held to the C library's std::fma (one
// rounding, the CPU's own instruction on x86-64) bit for bit: on edge operands, and on random
// ones of every kind (LOAN_FMA_OPERATIONS sets how many; LOAN_FMA_SEED another seed).
#include "engine/fused.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// The same double: its bits, sign of 0 included; any NaN for a NaN.
bool same(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

std::string hex(double x) {
  char text[48];
  std::snprintf(text, sizeof text, "%a", x);
  return text;
}

std::string call(double a, double b, double c) { return "fma(" + hex(a) + ", " + hex(b) + ", " + hex(c) + ")"; }

// The exact a b + c lies halfway between two doubles: with a and b of 27 bits at most, a b is
// a double and long double (64 bits) holds a b + c exactly where c is near it.
bool tie(double a, double b, double c) {
  const long double exact = static_cast<long double>(a) * b + c;
  const double rounded = std::fma(a, b, c);
  const long double half = std::ldexp(1.0L, std::ilogb(rounded) - 53);
  return exact - rounded == half || rounded - exact == half;
}

TEST(FusedMultiplyAdd, MatchesTheFmaOnEdgeOperands) {
  struct Case {
    const char* what;
    double a, b, c;
    bool (*meets)(double a, double b, double c);  // the operands meet the edge named
  };
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      // (1 + 2^-27)^2 = 1 + 2^-26 + 2^-54: with 2^-54 more, halfway to the next double.
      {"a tie, rounded to even below", 0x1.0000002p0, 0x1.0000002p0, 0x1p-54, tie},
      {"a tie, rounded to even above", 0x1.0000002p0, 0x1.0000002p0, 0x1.4p-52, tie},
      {"one bit of c decides the tie", 0x1.0000002p0, 0x1.0000002p0, 0x1.01p-54,
       [](double a, double b, double c) { return !tie(a, b, c) && tie(a, b, 0x1p-54); }},
      {"fused differs from unfused", 0x1.fffffffffffffp0, 0x1.0000000000001p0, -0x1p1,
       [](double a, double b, double c) { return std::fma(a, b, c) != a * b + c; }},
      {"c cancels the rounded product", 0x1.5555555555555p-2, 3, -1,
       [](double a, double b, double c) { return a * b + c == 0 && std::fma(a, b, c) != 0; }},
      {"an exact 0 of opposite signs", 0x1p3, 0x1p-1, -4,
       [](double a, double b, double c) { return std::fma(a, b, c) == 0 && !std::signbit(std::fma(a, b, c)); }},
      {"a product of 0, c -0", -0.0, 5, -0.0, [](double a, double b, double c) { return std::signbit(a * b + c); }},
      {"a product of 0, c +0", -0.0, 5, 0.0, [](double, double, double) { return true; }},
      {"c far below the product, a tie broken", 0x1.8p0, 0x1.0000000000001p0, -0x1p-300,
       [](double a, double b, double c) { return std::fma(a, b, c) != std::fma(a, b, 0); }},
      {"the product far below c", 0x1p-300, 0x1.8p-200, 1, [](double, double, double) { return true; }},
      {"the error under the normal doubles", 0x1.0000000000001p-520, 0x1.0000000000001p-520, 0x1p-1040,
       [](double a, double, double) { return std::fabs(a * a) < DBL_MIN; }},
      {"a subnormal c", 0x1.0000000000001p0, 0x1p-1000, DBL_TRUE_MIN,
       [](double, double, double c) { return std::fabs(c) < DBL_MIN; }},
      {"overflow", 0x1p600, 0x1p500, 0x1p1000,
       [](double a, double b, double c) { return std::isinf(std::fma(a, b, c)); }},
      {"overflow undone by c", DBL_MAX, 2, -DBL_MAX,
       [](double a, double b, double c) { return std::isinf(a * b) && std::isfinite(std::fma(a, b, c)); }},
      {"0 × infinity", 0.0, kInf, 1, [](double a, double b, double c) { return std::isnan(std::fma(a, b, c)); }},
      {"infinity - infinity", kInf, 1, -kInf,
       [](double a, double b, double c) { return std::isnan(std::fma(a, b, c)); }},
      {"a NaN", std::nan(""), 1, 1, [](double, double, double) { return true; }},
      // power()'s own steps: k ln2 + log(c), z / c - 1, y log(x) less its rounded product.
      {"k ln2 + log c", -3, 0x1.62e42fefa3800p-1, -0x1.62c82f2b9c800p-2, [](double, double, double) { return true; }},
      {"z / c - 1", 0x1.0051eb851eb85p+0, 0x1.fe00000000000p-1, -1, [](double, double, double) { return true; }},
      {"y log x less its product", 0x1.a4p+8, 0x1.47a9c5a9b8f0ep-9, -0x1.0cab8d5fe2e5ap-0,
       [](double, double, double) { return true; }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.meets(c.a, c.b, c.c)) << c.what << ": the operands miss the edge";
    const double want = std::fma(c.a, c.b, c.c);
    const double got = engine::fused_multiply_add(c.a, c.b, c.c);
    EXPECT_TRUE(same(got, want)) << c.what << ": " << call(c.a, c.b, c.c) << " = " << hex(got) << ", not " << hex(want);
  }
}

// Operands of every kind: short significands (their sums fall on ties), a c made to cancel the
// product or to sit a bit from a tie with it, the ends of the range, zeros, infinities, NaNs.
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : state_(seed) {}

  struct Triple {
    double a, b, c;
  };

  Triple next() {
    double a = factor();
    double b = factor();
    double c = 0;
    const double p = a * b;
    switch (below(10)) {
      case 0:
        c = -p;  // cancels the rounded product: the result is its error
        break;
      case 1:
        if (std::isfinite(p) && p != 0 && std::fma(a, b, -p) == 0) {
          // An exact product: c puts the sum on a tie, or a bit from one.
          const double odd = static_cast<double>(2 * between(-20, 20) + 1);
          c = std::ldexp(odd, std::ilogb(p) - 53) + (below(2) ? 0 : near(p, -54 - between(1, 60)));
        } else {
          c = -p + near(p, -53 - between(0, 60));  // a bit from the product: the result is near its error
        }
        break;
      case 2:
        c = near(p, -between(0, 120));  // anywhere below the product
        break;
      case 3:
        c = near(p, between(0, 120));  // above it
        break;
      case 4:
        c = edge();
        break;
      case 5:
        a = edge();
        c = factor();
        break;
      case 6:
        c = short_double(-1100, 1100);
        break;
      default:
        // Near the product, where it has a size.
        c = p != 0 && std::isfinite(p) ? short_double(std::ilogb(p) - 60, std::ilogb(p) + 3)
                                       : short_double(-1100, 1100);
        break;
    }
    return {a, b, c};
  }

 private:
  std::uint64_t random() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15);  // splitmix64
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }
  std::uint64_t below(std::uint64_t n) { return random() % n; }
  int between(int lo, int hi) { return lo + static_cast<int>(below(static_cast<std::uint64_t>(hi - lo + 1))); }
  double sign(double x) { return below(2) ? -x : x; }

  // A double of 1 to 53 significant bits, 2^lo to 2^hi.
  double short_double(int lo, int hi) {
    const int bits = between(1, 53);
    const auto m = static_cast<double>((random() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1)));
    return sign(std::ldexp(m, between(lo, hi) - bits + 1));
  }
  // Mostly of the loan's range (amounts, rates, powers near 1), now and then any size.
  double factor() {
    switch (below(8)) {
      case 0:
        return short_double(-1100, 1100);
      case 1:
        return short_double(-500, 500);
      case 2:
        return sign(1 + static_cast<double>(random() >> 11) * 0x1p-53 * 0x1p-6);
      case 3:
        return std::bit_cast<double>(random());  // any bits: NaNs, infinities and subnormals among them
      default:
        return short_double(-30, 40);
    }
  }
  // 2^k of x's size times a random significand.
  double near(double x, int k) {
    if (x == 0 || !std::isfinite(x)) return short_double(-1074, 1023);
    return sign(std::ldexp(1 + static_cast<double>(random() >> 12) * 0x1p-52, std::ilogb(x) + k));
  }
  double edge() {
    const double edges[] = {0.0,
                            -0.0,
                            std::numeric_limits<double>::infinity(),
                            std::nan(""),
                            DBL_MAX,
                            DBL_MIN,
                            DBL_TRUE_MIN,
                            0x1p-1022 * 0x1.8p-30,
                            0x1p1023,
                            1};
    return sign(edges[below(std::size(edges))]);
  }

  std::uint64_t state_;
};

long env_or(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

TEST(FusedMultiplyAdd, MatchesTheFmaOnRandomOperands) {
  const long count = env_or("LOAN_FMA_OPERATIONS", 20'000'000);
  Operands operands(static_cast<std::uint64_t>(env_or("LOAN_FMA_SEED", 20270)));
  int failures = 0;
  for (long i = 0; i < count && failures < 10; ++i) {
    const Operands::Triple t = operands.next();
    const double want = std::fma(t.a, t.b, t.c);
    const double got = engine::fused_multiply_add(t.a, t.b, t.c);
    if (!same(got, want)) {
      ++failures;
      ADD_FAILURE() << "operation " << i << ": " << call(t.a, t.b, t.c) << " = " << hex(got) << ", not " << hex(want);
    }
  }
  EXPECT_EQ(failures, 0) << "over " << count << " operations";
}

}  // namespace
