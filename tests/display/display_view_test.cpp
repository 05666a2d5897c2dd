// SPDX-License-Identifier: GPL-2.0-or-later
// Display tests: the view state, world-to-pixel conversion, opening the screen, and the small helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "display/view.h"
#include "platform/backend.h"
#include "platform/exit.h"
#include "platform/gfx_picture.h"
#include "platform/graphics.h"
#include "platform/headless_backend.h"
#include "platform/surface.h"

namespace gfx = platform::gfx;
using namespace display;

namespace {

class View : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx_test::reset_all();
    display::reset();
  }
};

TEST_F(View, ScreenAndOrgvwConvertByTruncation) {
  const auto check = [](const char* after) {
    EXPECT_EQ(FACTX, 1.0) << after;
    EXPECT_EQ(FACTY, 1.0) << after;
    EXPECT_EQ(fnx(123.9), 123) << after;
    EXPECT_EQ(fny(0.5), 0) << after;
    EXPECT_EQ(fnx(-0.5), 0) << after << ": toward zero, not -1";
    EXPECT_EQ(fny(-0.99), 0) << after;
    EXPECT_EQ(fnx(-1.5), -1) << after;
  };
  gwindow(5, 5, 50, 60);
  screen();
  check("screen");
  gwindow(5, 5, 50, 60);
  orgvw();
  check("orgvw");
}

TEST_F(View, FactorsOfAWindow) {
  screen();
  gwindow(0, 0, 10, 100);
  EXPECT_DOUBLE_EQ(FACTX, 63.9);
  EXPECT_DOUBLE_EQ(FACTY, 4.79);
  EXPECT_DOUBLE_EQ(fnxh(2), 2 / 63.9);
  EXPECT_DOUBLE_EQ(fnyh(2), 2 / 4.79);
  EXPECT_DOUBLE_EQ(fnxu(639), 10);
  EXPECT_EQ(fnx(5), 319);  // 319.5 truncated
  EXPECT_EQ(fnh(5), 319);
  EXPECT_EQ(fny(-0.1), 0);  // -0.479 truncates toward zero
}

TEST_F(View, ViewAndWindowInEitherOrderGiveTheSameFactors) {
  struct Case {
    double v[4], w[4];
  };
  const Case cases[] = {
      {{0, 0, 530, 479}, {-3.5, -250000, 40, 10000}},
      {{100, 50, 300, 400}, {0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    screen();
    view(c.v[0], c.v[1], c.v[2], c.v[3]);
    gwindow(c.w[0], c.w[1], c.w[2], c.w[3]);
    const double fx = FACTX, fy = FACTY;
    screen();
    gwindow(c.w[0], c.w[1], c.w[2], c.w[3]);
    view(c.v[0], c.v[1], c.v[2], c.v[3]);
    EXPECT_DOUBLE_EQ(FACTX, fx) << "case=" << c.v[2];
    EXPECT_DOUBLE_EQ(FACTY, fy) << "case=" << c.v[2];
  }
}

TEST_F(View, ViewSetsTheClippedViewportAndMovesThePosition) {
  gfx::move_to(40, 50);
  view(10.7, 20.2, 100.9, 200.5);
  EXPECT_EQ(WKX1, 10);
  EXPECT_EQ(WKY1, 20);
  EXPECT_EQ(WKX2, 100);
  EXPECT_EQ(WKY2, 200);
  EXPECT_EQ(gfx::get_viewport(), (gfx::ViewPort{10, 20, 100, 200, true}));
  EXPECT_EQ(gfx::get_x(), 0);
  EXPECT_EQ(gfx::get_y(), 0);
  EXPECT_DOUBLE_EQ(VX1, 10.7);
  EXPECT_DOUBLE_EQ(VY2, 200.5);
}

TEST_F(View, GraphViewLeavesTheMenuColumn) {
  grfvw(0, -1000, 35, 100);
  EXPECT_EQ(gfx::get_viewport(), (gfx::ViewPort{0, 0, 530, 479, true}));
  EXPECT_DOUBLE_EQ(FACTX, 530.0 / 35);
  EXPECT_DOUBLE_EQ(FACTY, 479.0 / 1100);
  EXPECT_EQ(fny(0), 435);  // 1000 * 479 / 1100 = 435.45
}

TEST_F(View, FarPointsSaturateInsteadOfOverflowing) {
  screen();
  gwindow(0, 0, 1, 1);  // 639 pixels per unit
  EXPECT_EQ(fnx(1e6), 32767);
  EXPECT_EQ(fnx(-1e6), -32768);
  EXPECT_EQ(trunc16(-2.9), -2);
}

TEST_F(View, Helpers) {
  EXPECT_DOUBLE_EQ(fncnt(3, 8), 5.5);
  EXPECT_DOUBLE_EQ(fncr(0.25), 0.75 * 2 * 3.141592);
  EXPECT_DOUBLE_EQ(fnra(180), 3.141592);  // the stated constant, not pi
  EXPECT_DOUBLE_EQ(fndist(1, 2, 4, 6), 5);
  EXPECT_DOUBLE_EQ(fndist1(1, 2, 4, 6), 5);
}

TEST_F(View, ResetRestoresTheStartState) {
  grfvw(1, 2, 3, 4);
  LPX = 7;
  WKX2 = 9;
  display::reset();
  EXPECT_EQ(VX2, 639);
  EXPECT_EQ(WY2, 479);
  EXPECT_EQ(FACTX, 1);
  EXPECT_EQ(LPX, 0);
  EXPECT_EQ(WKX2, 0);
}

class Open : public View {
 protected:
  void TearDown() override {
    unsetenv("LOAN_VIDEO");
    platform::reset_backend();
  }
};

TEST_F(Open, FailureIsReportedOnceAndEndsWithStatusOne) {
  setenv("LOAN_VIDEO", "no-such-backend", 1);
  testing::internal::CaptureStderr();
  int status = -1;
  try {
    ginit();
  } catch (const platform::ProgramExit& e) {
    status = e.status;
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err.rfind("ERROR : ", 0), 0u) << err;
  EXPECT_GT(err.size(), std::string("ERROR : \n").size()) << "the reason is given";
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
}

TEST_F(Open, SuccessSelectsTheGraphicsModeAgain) {
  setenv("LOAN_VIDEO", "headless", 1);
  gfx::set_fill_style(1, 4);
  gfx::bar(0, 0, 639, 479);
  gfx::set_color(2);
  gfx::set_viewport(5, 5, 50, 50, true);
  testing::internal::CaptureStderr();
  ginit();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(gfx_test::ink_count(), 0);
  EXPECT_EQ(gfx::get_color(), 15);
  EXPECT_EQ(gfx::get_viewport(), gfx::ViewPort{});
  gterm();
}

}  // namespace
