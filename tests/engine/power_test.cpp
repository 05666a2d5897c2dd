// SPDX-License-Identifier: GPL-2.0-or-later
// power(): glibc's x86-64 pow (its FMA build) bit for bit, on every target.
#include "engine/power.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

std::uint64_t bits(double x) {
  std::uint64_t b = 0;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

struct Case {
  double x, y;
  std::uint64_t glibc;  // the bits of glibc's pow(x, y)
};

// Recorded from glibc 2.36 on x86-64 with FMA.
constexpr Case kCases[] = {
    // (1 + 10.829 % / 12)^60: glibc's last bit is not the correctly rounded one, musl's is.
    {0x1.024f6864b4fd1p+0, 0x1.ep+5, 0x3ffb6de3da1962a7},
    // A growth-rate solver's step: musl's last bit is one too high.
    {0x1.fe4386d6f5cebp-1, 0x1.6p+3, 0x3feed38dab06c7a5},
    // Where the build without fused steps gives another last bit.
    {0x1.1806a6e32e382p+0, 0x1.94p+8, 0x43337c9e6707fa65},
    {0x1.003c6cbba368p+0, 0x1.1bp+9, 0x3ffaf4bad4244c43},
    {0x1.0600ca3371f75p+0, 0x1.3bp+8, 0x4097291943b2d36b},
    {0x1.d07e0ce3898fp-1, 0x1.ddp+9, 0x378f6b919bae4db9},
    {0x1.bfe4194c2875ep+0, 0x1.0ab6ab2cc09c6p+6, 0x434c0bc11dfe757d},
    // Results near the ends of the range, worked apart: huge, tiny, subnormal.
    {0x1.286b890d193f8p-118, -0x1.ed05b3e3ef899p+2, 0x78a4d44d3f9cb861},
    {0x1.607c8f82ab756p-248, 0x1.fc63832495178p+1, 0x027c6f0d6aa25b8e},
    {0x1.10576da460d0fp+263, -0x1.f22c2b60d9d3ap+1, 0x00042e33a3469d26},
    {0x1.a71e8a1c34a62p-205, 0x1.41652920c0b83p+2, 0x000120527b06a2c6},
    // A 35-year loan at 1.5 %, at 0 %; a negative base, odd and even powers; exact powers.
    {0x1.0051eb851eb85p+0, 0x1.a4p+8, 0x3ffb09d987e5fa52},
    {0x1p+0, 0x1.a4p+8, 0x3ff0000000000000},
    {-0x1.00a3d70a3d70ap+0, 0x1.8p+1, 0xbff01ecbff47735b},
    {-0x1.00a3d70a3d70ap+0, 0x1p+2, 0x3ff0291d25ad63a5},
    {0x1p+1, 0x1p-1, 0x3ff6a09e667f3bcd},
    {0x1.4p+3, 0x1.6p+4, 0x4480f0cf064dd592},
    // Underflow, overflow, 0 to a negative power.
    {0x1p-1, 0x1.13p+10, 0x0000000000000000},
    {0x1p+1, 0x1p+10, 0x7ff0000000000000},
    {0x0p+0, -0x1p+0, 0x7ff0000000000000},
    {-0x0p+0, -0x1.8p+1, 0xfff0000000000000},
};

TEST(Power, GivesGlibcsBitsOnEveryTarget) {
  for (const Case& c : kCases) {
    EXPECT_EQ(bits(engine::power(c.x, c.y)), c.glibc) << std::hexfloat << "power(" << c.x << ", " << c.y << ")";
  }
}

TEST(Power, NegativeBaseToAFractionIsNotANumber) {
  EXPECT_TRUE(std::isnan(engine::power(-2, 0.5)));
  EXPECT_TRUE(std::isnan(engine::power(NAN, 2)));
  EXPECT_EQ(engine::power(NAN, 0), 1.0);
  EXPECT_EQ(engine::power(1, NAN), 1.0);
}

}  // namespace
