// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the one reader and writer of doubles: the same results as the C++ library's from_chars and to_chars.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "platform/real_text.h"

namespace {

struct Read {
  long used;
  std::errc ec;
  double value;  // bit for bit (42 when left alone)
};

Read ours(const std::string& s) {
  double v = 42;
  const platform::RealRead r = platform::read_real(s.data(), s.data() + s.size(), v);
  return {static_cast<long>(r.ptr - s.data()), r.ec, v};
}

Read library(const std::string& s) {
  double v = 42;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return {static_cast<long>(r.ptr - s.data()), r.ec, v};
}

void expect_same_read(const std::string& s) {
  const Read a = ours(s), b = library(s);
  EXPECT_EQ(a.used, b.used) << s;
  EXPECT_EQ(a.ec, b.ec) << s;
  if (std::isnan(b.value)) {
    EXPECT_TRUE(std::isnan(a.value)) << s;
  } else {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.value), std::bit_cast<std::uint64_t>(b.value)) << s;
  }
}

std::string library_text(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

TEST(RealText, ReadsAsFromCharsDoesAtEveryEdge) {
  for (const char* s : {"0",
                        "-0",
                        "4.1",
                        "3000",
                        "1e",
                        "1e+",
                        "1.e5",
                        ".5",
                        "-.e1",
                        ".",
                        "-",
                        "",
                        "0x10",
                        "+1",
                        " 1",
                        "infinity",
                        "INF",
                        "-inf",
                        "infx",
                        "nan",
                        "NaN(abc)",
                        "nan(",
                        "nan(a b)",
                        "1.5e-1x",
                        "1e-400",
                        "1e400",
                        "-1e400",
                        "4e-320",
                        "2e-324",
                        "3e-324",
                        "0e999",
                        "0.000e-9999",
                        "1,5",
                        "12abc",
                        "2.2250738585072011e-308",
                        "1.7976931348623157e308",
                        "1.7976931348623159e308",
                        "9007199254740993",
                        "0.1000000000000000055511151231257827",
                        "100.000001",
                        "99.9999999999"}) {
    expect_same_read(s);
  }
}

TEST(RealText, ReadsRandomDecimalsAsFromChars) {
  std::mt19937_64 rng(27);
  const std::string alphabet = "0123456789.e-+";
  for (int i = 0; i < 20000; ++i) {
    std::string s;
    const int length = 1 + static_cast<int>(rng() % 24);
    for (int k = 0; k < length; ++k) s += alphabet[rng() % (k == 0 ? 11 : alphabet.size())];
    expect_same_read(s);
  }
}

TEST(RealText, WritesTheShortestTextAsToChars) {
  for (const double v : {0.0,
                         -0.0,
                         3.0,
                         0.1,
                         100.000001,
                         1200000.0,
                         1e20,
                         1e21,
                         1e-5,
                         1e-4,
                         0.001,
                         1e15,
                         1e16,
                         123456789012.0,
                         12345678901234567.0,
                         5e-324,
                         1.7976931348623157e308,
                         -2.5,
                         1.5e-7,
                         double(INFINITY),
                         -double(INFINITY)}) {
    EXPECT_EQ(platform::real_text(v), library_text(v)) << v;
  }
  std::mt19937_64 rng(21);
  for (int i = 0; i < 50000; ++i) {
    double v = std::bit_cast<double>(rng());
    if (i % 2 == 0) v = static_cast<double>(rng() % 100000000) / std::pow(10.0, static_cast<double>(rng() % 9));
    if (std::isnan(v)) continue;
    EXPECT_EQ(platform::real_text(v), library_text(v)) << std::bit_cast<std::uint64_t>(v);
  }
}

}  // namespace
