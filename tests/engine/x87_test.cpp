// SPDX-License-Identifier: GPL-2.0-or-later
// The x87 arithmetic of the targets without one (WebAssembly), compiled here with GCC's
// __float128 and held to the x87 itself, long double: X87Emulated (binary128) and X87Pair
// (pairs of doubles), each sum, difference, product, quotient, conversion and comparison bit for
// bit, on edge operands and on random chains of operations (LOAN_X87_OPERATIONS sets how
// many; LOAN_X87_SEED another seed).
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/x87_emulated.h"
#include "engine/x87_pair.h"

#if LDBL_MANT_DIG == 64 && defined(__SIZEOF_FLOAT128__)
#define LOAN_X87_HARDWARE 1
#endif

namespace {

#ifdef LOAN_X87_HARDWARE
__extension__ typedef __float128 Quad;
Quad quad_fma(Quad a, Quad b, Quad c) { return __builtin_fmaf128(a, b, c); }

// The random operations of each type: the emulation is ten times slower than the pair.
struct Emulated {
  using Type = engine::X87Emulated<Quad, quad_fma>;
  static constexpr long kOperations = 1'000'000;
};
struct Pair {
  using Type = engine::X87Pair<Quad, quad_fma>;
  static constexpr long kOperations = 10'000'000;
};

template <typename T>
long double value_of(T x) {
  return static_cast<long double>(x.quad());
}

// The same x87 value: the 80 bits, sign of 0 included; any NaN for a NaN.
bool same(long double a, long double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, 10) == 0;
}
bool same(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The exact result lies halfway between two 64-bit values, rounded the nearest even one.
bool tie_at_64(Quad exact, long double rounded) {
  const Quad half = static_cast<Quad>(std::ldexp(1.0L, std::ilogb(rounded) - 64));
  const Quad off = exact - static_cast<Quad>(rounded);
  return off == half || off == -half;
}

std::string hex(long double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%La", x);
  return text;
}

enum class Op { add, subtract, multiply, divide };
const char* const kOpNames[] = {"+", "-", "*", "/"};

template <typename T>
T apply(Op op, T a, T b) {
  switch (op) {
    case Op::add:
      return a + b;
    case Op::subtract:
      return a - b;
    case Op::multiply:
      return a * b;
    case Op::divide:
      return a / b;
  }
  return a;
}

// An x87 value with the type under test beside it, made from the same long double.
template <typename T>
struct Both {
  long double x87;
  T value;
  explicit Both(long double v)
      : x87(v), value(static_cast<double>(v) == v ? T(static_cast<double>(v)) : T(static_cast<Quad>(v))) {}
  Both(long double v, T t) : x87(v), value(t) {}
};

// Compares everything the engine asks of a value: its 80 bits, its store to a double, its
// truncation to an integer; a message names the failure.
template <typename T>
std::string mismatch(const Both<T>& r) {
  std::string why;
  if (!same(value_of(r.value), r.x87)) why += " value " + hex(value_of(r.value));
  if (!same(static_cast<double>(r.value), static_cast<double>(r.x87)))
    why += " stored " + hex(static_cast<double>(r.value)) + " for " + hex(static_cast<double>(r.x87));
  if (std::fabs(r.x87) < 0x1p62L && static_cast<std::int64_t>(r.value) != static_cast<std::int64_t>(r.x87))
    why += " truncated " + std::to_string(static_cast<std::int64_t>(r.value));
  if (is_finite(r.value) != static_cast<bool>(std::isfinite(r.x87)) || is_nan(r.value) != std::isnan(r.x87))
    why += " finite or NaN";
  return why;
}

template <typename T>
std::string compared(const Both<T>& a, const Both<T>& b) {
  std::string why;
  if ((a.value < b.value) != (a.x87 < b.x87)) why += " <";
  if ((a.value == b.value) != (a.x87 == b.x87)) why += " ==";
  if ((a.value > b.value) != (a.x87 > b.x87)) why += " >";
  if ((a.value <= b.value) != (a.x87 <= b.x87)) why += " <=";
  return why;
}

// Operands of every kind the engine meets and of the edges around them.
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : random_{seed} {}

  // Mostly the engine's own kinds, one in seven beyond a double's range or not finite.
  long double next() {
    switch (below(40)) {
      case 0:
        return sign(std::ldexp(static_cast<long double>(random_() >> 12), -1074));  // a double's subnormal
      case 1:
        return short_double(-1100, -960);  // near a double's smallest
      case 2:
        return wide(random_() | (std::uint64_t{1} << 63), -1100, -960);
      case 3:
        return wide(random_() | (std::uint64_t{1} << 63), 960, 1100);  // beyond a double's largest
      case 4:
        return sign(std::ldexp(1.0L + static_cast<long double>(random_() >> 11) * 0x1p-64L, between(-16445, 16383)));
      case 5:
        return below(2) ? sign(std::numeric_limits<long double>::infinity()) : std::nanl("");
      case 6:
      case 7:
        return kConstants[below(std::size(kConstants))];
      case 8:
      case 9:
        return short_double(-400, 400);
      case 10:
      case 11:
      case 12:
      case 13:
        return store_tie();
      default:
        switch (below(4)) {
          case 0:
            return loan_double();
          case 1:
            return short_double(-40, 40);
          case 2:
            return wide(random_() | (std::uint64_t{1} << 63), -40, 40);
          default:
            return short_double(-8, 8);
        }
    }
  }

  std::uint64_t below(std::uint64_t n) { return random_() % n; }
  int between(int lo, int hi) { return lo + static_cast<int>(below(static_cast<std::uint64_t>(hi - lo + 1))); }

 private:
  static constexpr long double kConstants[] = {0.0L,     -0.0L,   1,
                                               -1,       2,       3,
                                               12,       100,     1200,
                                               200,      10000,   0.5L,
                                               0.1,      1e6L,    9223372036854775807.0L,
                                               DBL_MAX,  DBL_MIN, DBL_TRUE_MIN,
                                               LDBL_MAX, LDBL_MIN};

  long double sign(long double x) { return below(2) ? -x : x; }
  // Amounts in yen, rates of a period, powers (1 + r)^n and 1 + r itself.
  long double loan_double() {
    switch (below(4)) {
      case 0:
        return static_cast<double>(below(1'000'000'000'000));
      case 1:
        return static_cast<double>(between(1, 99999)) / 1000 / (below(2) ? 1200 : 200);
      case 2:
        return std::pow(1 + static_cast<double>(between(1, 99999)) / 12e5, between(1, 420));
      default:
        return 1 + static_cast<double>(random_() >> 11) * 0x1p-53 * 0x1p-6;
    }
  }
  // A double of 1 to 53 significant bits: their sums and products fall on ties at bit 64, and
  // at bit 53 once rounded to 64.
  long double short_double(int lo, int hi) {
    const int bits = between(1, 53);
    const auto m = static_cast<long double>((random_() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1)));
    return sign(std::ldexp(m, between(lo, hi) - bits + 1));
  }
  // A 64-bit value (an x87 result), 2^e to 2^(e+1).
  long double wide(std::uint64_t significand, int lo, int hi) {
    return sign(std::ldexp(static_cast<long double>(significand), between(lo, hi) - 63));
  }
  // A 64-bit value whose last 11 bits are at, or a bit from, the tie of a store.
  long double store_tie() {
    const std::uint64_t low[] = {0x400, 0x3FF, 0x401, 0x000, 0x7FF};
    return wide((random_() & ~std::uint64_t{0x7FF}) | (std::uint64_t{1} << 63) | low[below(5)], -30, 30);
  }

  // splitmix64: fast, and the same sequence everywhere.
  struct SplitMix {
    std::uint64_t state;
    std::uint64_t operator()() {
      std::uint64_t z = (state += 0x9E3779B97F4A7C15);
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
      return z ^ (z >> 31);
    }
  };
  SplitMix random_;
};

long env_or(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

template <typename Traits>
class PortableX87 : public ::testing::Test {};
using Types = ::testing::Types<Emulated, Pair>;
TYPED_TEST_SUITE(PortableX87, Types);

// Operands that meet each edge, the x87's own result beside each.
TYPED_TEST(PortableX87, MatchesTheX87OnEdgeOperands) {
  using T = typename TypeParam::Type;
  struct Case {
    const char* what;
    long double a, b;
    Op op;
    bool (*meets)(long double a, long double b);  // the operands meet the edge named
  };
  const auto pairs = [](long double a, long double b) {
    return static_cast<double>(a) != a && static_cast<double>(b) != b;
  };
  const double monthly_rate = static_cast<double>(static_cast<long double>(0.3803) / 1200);
  const Case cases[] = {
      {"product rounded twice", 0x1.c86387a718p-6, 0x1.6c5b20566p-1, Op::multiply,
       [](long double a, long double b) {
         return static_cast<double>(a * b) != static_cast<double>(a) * static_cast<double>(b);
       }},
      {"product a tie at bit 64", 0x1.dbebcf2b88p-2, 0x1.2fdf11cp+0, Op::multiply,
       [](long double a, long double b) { return tie_at_64(static_cast<Quad>(a) * static_cast<Quad>(b), a * b); }},
      {"quotient rounded twice", 0x1.d8dc69dd8p-2, 0x1.e09d73f4cp-3, Op::divide,
       [](long double a, long double b) {
         return static_cast<double>(a / b) != static_cast<double>(a) / static_cast<double>(b);
       }},
      {"sum rounded twice", 0x1.6000079e515ep+0, 0x1.9cf9e88a800dp-20, Op::add,
       [](long double a, long double b) {
         return static_cast<double>(a + b) != static_cast<double>(a) + static_cast<double>(b);
       }},
      {"1 + 0.3803 % a month", 1, monthly_rate, Op::add,
       [](long double a, long double b) {
         return static_cast<double>(a + b) != static_cast<double>(a) + static_cast<double>(b);
       }},
      {"sum a tie at bit 64", 0x1.0000000000000002p0L, 0x1p-64L, Op::add,
       [](long double a, long double b) { return tie_at_64(static_cast<Quad>(a) + static_cast<Quad>(b), a + b); }},
      {"pair times 3, a tie", 0x1.0000000000000006p0L, 3, Op::multiply,
       [](long double a, long double b) { return tie_at_64(static_cast<Quad>(a) * static_cast<Quad>(b), a * b); }},
      {"pair times pair, a tie", 0x1.0000000000000002p0L, 0x1.8p0L, Op::multiply,
       [](long double a, long double b) { return tie_at_64(static_cast<Quad>(a) * static_cast<Quad>(b), a * b); }},
      {"pair times pair", 0x1.0000000000000002p0L, 0x1.8000000000000002p0L, Op::multiply, pairs},
      // Stored as 1 with a negative rest: its last bit is half that of 1's.
      {"pair just under a power of two", 0x1.fffffffffffffffep-1L, 0x1.fffffffffffffffep-1L, Op::multiply,
       [](long double a, long double) { return static_cast<double>(a) == 1; }},
      {"pair under a power of two times 3", 0x1.fffffffffffff802p-1L, 3, Op::multiply,
       [](long double a, long double) { return static_cast<double>(a) == 1; }},
      {"pair over pair", 0x1.0000000000000006p0L, 0x1.fffffffffffffffep-1L, Op::divide, pairs},
      {"x - x", 0x1.0000000000000002p0L, 0x1.0000000000000002p0L, Op::subtract,
       [](long double a, long double b) { return a - b == 0 && !std::signbit(a - b); }},
      {"-0 + -0", -0.0L, -0.0L, Op::add, [](long double a, long double b) { return std::signbit(a + b); }},
      {"0 × -3", 0.0L, -3, Op::multiply, [](long double a, long double b) { return std::signbit(a * b); }},
      {"-0 / 7", -0.0L, 7, Op::divide, [](long double a, long double b) { return std::signbit(a / b); }},
      {"a double's subnormal, stored", 0x1.8000000000000002p-1030L, 1, Op::multiply,
       [](long double a, long double b) { return std::fabs(static_cast<double>(a * b)) < DBL_MIN; }},
      {"product under a double's range", 0x1.23456789abcdp-600, 0x1.fedcba987654p-500, Op::multiply,
       [](long double a, long double b) { return static_cast<double>(a * b) == 0 && a * b != 0; }},
      {"product over a double's range", 0x1.23456789abcdp+600, 0x1.fedcba987654p+500, Op::multiply,
       [](long double a, long double b) { return std::isinf(static_cast<double>(a * b)) && std::isfinite(a * b); }},
      {"back from beyond a double", 0x1.23456789abcdp+600L * 0x1.fedcba987654p+500L, 0x1.fedcba987654p+500, Op::divide,
       [](long double a, long double) { return std::isinf(static_cast<double>(a)); }},
      // Where a binary128 error term of the emulation underflowed (mended).
      {"product at the x87's smallest, rounded up", 0x8.00000000000003ep-16385L, 0xf.fffffffffffffebp-4L, Op::multiply,
       [](long double a, long double b) { return std::fabs(a * b) < 0x1p-16380L; }},
      {"product under the x87's smallest, rounded up", 0x4.00000000000004ep-16385L, 0x8.000000000000006p-4L,
       Op::multiply, [](long double a, long double b) { return std::fpclassify(a * b) == FP_SUBNORMAL; }},
      {"quotient at the x87's smallest, rounded up", 0x8.000000000000053p-16385L, 0xf.ffffffffffffff5p-5L, Op::divide,
       [](long double a, long double b) { return std::fabs(a / b) < 0x1p-16380L; }},
      {"x87 overflow", 0x1p16000L, 0x1p1000L, Op::multiply,
       [](long double a, long double b) { return std::isinf(a * b); }},
      {"x87 underflow to a denormal", 0x1.0000000000000002p-16000L, 0x1.8p-400L, Op::multiply,
       [](long double a, long double b) { return std::fpclassify(a * b) == FP_SUBNORMAL; }},
      {"x87 underflow to 0", 0x1p-16000L, 0x1p-1000L, Op::multiply,
       [](long double a, long double b) { return a * b == 0; }},
      {"divided by 0", 1, 0.0L, Op::divide, [](long double a, long double b) { return std::isinf(a / b); }},
      {"inf - inf", INFINITY, INFINITY, Op::subtract, [](long double a, long double b) { return std::isnan(a - b); }},
      {"0 / 0", 0.0L, 0.0L, Op::divide, [](long double a, long double b) { return std::isnan(a / b); }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.meets(c.a, c.b)) << c.what << ": the operands miss the edge";
    const Both<T> a(c.a);
    const Both<T> b(c.b);
    const Both<T> r(apply(c.op, c.a, c.b), apply(c.op, a.value, b.value));
    EXPECT_EQ(mismatch(r), "") << c.what << ": " << hex(c.a) << " " << kOpNames[static_cast<int>(c.op)] << " "
                               << hex(c.b) << " = " << hex(r.x87);
    EXPECT_EQ(compared(a, b), "") << c.what;
  }
}

// Conversions in: doubles, integers and binary128 values (long double literals in
// WebAssembly) rounded once to 64 bits, ties included.
TYPED_TEST(PortableX87, ConvertsAsTheX87) {
  using T = typename TypeParam::Type;
  Operands operands(7);
  for (int i = 0; i < 200000; ++i) {
    const auto d = static_cast<double>(operands.next());
    const auto n = static_cast<std::int64_t>(operands.below(UINT64_MAX) >> operands.below(64));  // any size
    // 113 bits: 64 kept, then a tie, a bit under or over one, or anything.
    const std::uint64_t tails[] = {std::uint64_t{1} << 48, (std::uint64_t{1} << 48) - 1, (std::uint64_t{1} << 48) + 1,
                                   operands.below(std::uint64_t{1} << 49)};
    const auto kept = static_cast<Quad>(operands.below(UINT64_MAX) | (std::uint64_t{1} << 63));
    const Quad exact = (kept * static_cast<Quad>(0x1p49) + static_cast<Quad>(tails[operands.below(4)])) *
                       static_cast<Quad>(std::ldexp(1.0L, operands.between(-1100, 1100) - 112));
    const Both<T> from_double(d, T(d));
    const Both<T> from_integer(static_cast<long double>(n), T(n));
    const Both<T> from_int(static_cast<long double>(static_cast<int>(n)), T(static_cast<int>(n)));
    const Both<T> from_quad(static_cast<long double>(exact), T(exact));
    for (const Both<T>* b : {&from_double, &from_integer, &from_int, &from_quad}) {
      ASSERT_EQ(mismatch(*b), "") << "converting " << hex(b->x87) << " (" << i << ")";
    }
  }
}

// Random chains: each result is an operand of later operations, as in the engine's chains.
TYPED_TEST(PortableX87, MatchesTheX87OnRandomOperations) {
  using T = typename TypeParam::Type;
  const long count = env_or("LOAN_X87_OPERATIONS", TypeParam::kOperations);
  Operands operands(static_cast<std::uint64_t>(env_or("LOAN_X87_SEED", 20270)));
  std::vector<Both<T>> pool;
  for (int i = 0; i < 64; ++i) pool.emplace_back(operands.next());
  int failures = 0;
  for (long i = 0; i < count && failures < 10; ++i) {
    const auto pick = [&]() {
      return operands.below(2) ? pool[operands.below(pool.size())] : Both<T>(operands.next());
    };
    const Both<T> a = pick();
    const Both<T> b = pick();
    const auto op = static_cast<Op>(operands.below(4));
    const Both<T> r(apply(op, a.x87, b.x87), apply(op, a.value, b.value));
    std::string why = mismatch(r);
    if (i % 8 == 0) why += compared(a, b);
    if (!why.empty()) {
      ++failures;
      ADD_FAILURE() << "operation " << i << ": " << hex(a.x87) << " " << kOpNames[static_cast<int>(op)] << " "
                    << hex(b.x87) << " = " << hex(r.x87) << ";" << why;
    }
    // Results go on as operands, but for the few beyond 2^±200, infinities and NaNs.
    const bool usual = std::fabs(r.x87) >= 0x1p-200L && std::fabs(r.x87) <= 0x1p200L;
    if (usual || operands.below(8) == 0) pool[operands.below(pool.size())] = r;
  }
  EXPECT_EQ(failures, 0) << "over " << count << " operations";
}

// The stored product, quotient and sum of two doubles (x87_product, x87_quotient, x87_one_plus
// in WebAssembly): the x87's result stored as a double, where the rounding to 64 bits moves the
// result onto a point halfway between doubles and where it does not, on edge operands and on
// random ones.
TEST(PortableX87Stored, ProductsQuotientsAndSumsOfDoublesAsTheX87) {
  using T = Pair::Type;
  struct Case {
    const char* what;
    double a, b;
    Op op;
    bool rounded_twice;  // the x87's stored result is not the double operation's
  };
  const double monthly_rate = static_cast<double>(static_cast<long double>(0.3803) / 1200);
  const Case cases[] = {
      {"product rounded twice", 0x1.c86387a718p-6, 0x1.6c5b20566p-1, Op::multiply, true},
      {"quotient rounded twice", 0x1.d8dc69dd8p-2, 0x1.e09d73f4cp-3, Op::divide, true},
      {"sum rounded twice", 0x1.6000079e515ep+0, 0x1.9cf9e88a800dp-20, Op::add, true},
      {"1 + 0.3803 % a month", 1, monthly_rate, Op::add, true},
      {"a product halfway between doubles", 0x1.0000000000001p0, 0x1.8p0, Op::multiply, false},
      {"a product just under a power of two", 0x1.fffffffffffffp-1, 0x1.fffffffffffffp-1, Op::multiply, false},
      {"yen by a rate", 29378962, 0x1.2f684bda12f68p-9, Op::multiply, false},
      {"man to yen", 1234.5, 10000, Op::multiply, false},
      {"a product beyond the doubles", 0x1p600, 0x1p500, Op::multiply, false},
      {"a quotient under the doubles", 0x1p-600, 0x1p500, Op::divide, false},
      {"0 / 7", 0.0, 7, Op::divide, false},
      {"x - x", 0.1, -0.1, Op::add, false},
  };
  const auto stored = [](Op op, double a, double b) {
    switch (op) {
      case Op::multiply:
        return T::stored_product(a, b);
      case Op::divide:
        return T::stored_quotient(a, b);
      default:
        return T::stored_sum(a, b);
    }
  };
  for (const Case& c : cases) {
    const auto x87 = static_cast<double>(apply(c.op, static_cast<long double>(c.a), static_cast<long double>(c.b)));
    ASSERT_EQ(x87 != static_cast<double>(apply(c.op, c.a, c.b)), c.rounded_twice) << c.what << ": the operands miss";
    EXPECT_TRUE(same(stored(c.op, c.a, c.b), x87))
        << c.what << ": " << hex(c.a) << " " << kOpNames[static_cast<int>(c.op)] << " " << hex(c.b) << " = "
        << hex(x87);
  }
  const long count = env_or("LOAN_X87_OPERATIONS", Pair::kOperations);
  Operands operands(static_cast<std::uint64_t>(env_or("LOAN_X87_SEED", 20270)) + 1);
  int failures = 0;
  long twice = 0;
  for (long i = 0; i < count && failures < 10; ++i) {
    const auto a = static_cast<double>(operands.next());
    const auto b = static_cast<double>(operands.next());
    const Op op = std::array{Op::add, Op::multiply, Op::divide}[operands.below(3)];
    const auto x87 = static_cast<double>(apply(op, static_cast<long double>(a), static_cast<long double>(b)));
    if (x87 != apply(op, a, b)) ++twice;
    if (!same(stored(op, a, b), x87)) {
      ++failures;
      ADD_FAILURE() << "operation " << i << ": " << hex(a) << " " << kOpNames[static_cast<int>(op)] << " " << hex(b)
                    << " = " << hex(x87) << ", stored " << hex(stored(op, a, b));
    }
  }
  EXPECT_EQ(failures, 0) << "over " << count << " operations";
  EXPECT_GT(twice, count / 10000) << "operations rounded twice among the random ones";
}

// The growth-rate solver's geometric sum, its loop worked on whole significands: the x87's loop
// "sum += term; term *= ratio" on ratios near 1 and far from it, terms as quotients give them
// (pairs), and where the whole significands leave the doubles' range or a value is not positive.
TEST(PortableX87Stored, GeometricSumsAsTheX87Loop) {
  using T = Pair::Type;
  Operands operands(static_cast<std::uint64_t>(env_or("LOAN_X87_SEED", 20270)) + 2);
  const auto x87_sum = [](long double first, long double ratio, int n) {
    long double sum = 0;
    long double term = first;
    for (int i = 0; i < n; ++i) {
      sum += term;
      term *= ratio;
    }
    return sum;
  };
  const auto ratio_of = [&](int kind) -> long double {
    const long double r = 1 + static_cast<long double>(operands.between(1, 99999)) / 12e5L;
    switch (kind) {
      case 0:
        return (1 + static_cast<long double>(operands.between(-99999, 99999)) / 1e7L) / r;  // (1 + g) / (1 + r1)
      case 1:
        return static_cast<double>(operands.between(1, 4000)) / 1000;
      case 2:
        return 0x1p200L;  // the sum leaves the doubles
      case 3:
        return 0x1p-200L;  // the terms do
      case 4:
        return operands.below(2) ? 0.0L : -0.5L;  // not positive: the pairs' loop
      default:
        return 1 / r;
    }
  };
  int failures = 0;
  for (int i = 0; i < 100000 && failures < 10; ++i) {
    const long double first = 1 / (1 + static_cast<long double>(operands.between(1, 99999)) / 12e5L);
    const long double ratio = ratio_of(static_cast<int>(operands.below(8)));
    const int n = operands.between(0, 420);
    const Both<T> r(x87_sum(first, ratio, n), T::geometric_sum(Both<T>(first).value, Both<T>(ratio).value, n));
    if (const std::string why = mismatch(r); !why.empty()) {
      ++failures;
      ADD_FAILURE() << "sum " << i << ": " << hex(first) << " by " << hex(ratio) << ", " << n
                    << " terms = " << hex(r.x87) << ";" << why;
    }
  }
  EXPECT_EQ(failures, 0);
}

#else
TEST(PortableX87, NeedsTheX87) { GTEST_SKIP() << "no x87 long double and __float128 to compare with"; }
#endif

}  // namespace
