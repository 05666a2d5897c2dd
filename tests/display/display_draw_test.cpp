// SPDX-License-Identifier: GPL-2.0-or-later
// Display tests: clearing, the frame, lines and boxes by mode, circles and arcs, colours, the field cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/draw.h"
#include "display/view.h"
#include "plan/plan.h"
#include "platform/gfx_picture.h"
#include "platform/graphics.h"
#include "platform/surface.h"

namespace gfx = platform::gfx;
using namespace display;
using gfx_test::picture;
using Picture = std::vector<std::string>;

namespace {

class Draw : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx_test::reset_all();
    display::reset();
    plan::reset();
    screen();
  }
  static int px(int x, int y) { return platform::surface().at(x, y); }
};

TEST_F(Draw, ClsModesZeroAndFourChangeNothing) {
  gclr();
  iline(10, 10, 300, 200, 4, 2, 0);
  const auto before = platform::surface().pixels;
  for (int16_t mode : std::initializer_list<int16_t>{0, 4, -1, 99}) {
    cls(mode);
    EXPECT_EQ(platform::surface().pixels, before) << "mode=" << mode;
  }
}

TEST_F(Draw, ClsClearsMenuColumnOrWholeScreen) {
  gfx::set_fill_style(1, 5);
  gfx::bar(0, 0, 639, 479);
  grfvw(0, 0, 1, 1);
  cls(1);
  EXPECT_EQ(px(530, 0), 5);
  EXPECT_EQ(px(531, 0), 0);
  EXPECT_EQ(px(639, 479), 0);
  EXPECT_EQ(px(530, 479), 5);
  EXPECT_EQ(FACTX, 1) << "cls(1) leaves the whole-screen view";

  grfvw(0, 0, 1, 1);
  cls(3);
  EXPECT_EQ(gfx_test::ink_count(), 0);
  EXPECT_EQ(gfx::get_viewport(), gfx::ViewPort{});
  EXPECT_EQ(FACTY, 1);

  gfx::bar(0, 0, 639, 479);
  grfvw(0, 0, 1, 1);
  gfx::move_to(20, 20);
  cls(2);
  EXPECT_EQ(gfx_test::ink_count(), 0);
  EXPECT_EQ(gfx::get_x(), 0);
  EXPECT_EQ(gfx::get_viewport(), (gfx::ViewPort{0, 0, 530, 479, true})) << "cls(2) keeps the viewport";
}

TEST_F(Draw, GclrFramesTheScreenAndMenuClearingCutsTheFrame) {
  gfx::set_fill_style(1, 9);
  gfx::bar(0, 0, 639, 479);
  gclr();
  std::string top(640, '7'), middle = "7" + std::string(638, '.') + "7";
  EXPECT_EQ(picture(0, 0, 640, 1)[0], top);
  EXPECT_EQ(picture(0, 240, 640, 1)[0], middle);
  EXPECT_EQ(picture(0, 479, 640, 1)[0], top);
  EXPECT_EQ(gfx_test::ink_count(), 2 * 640 + 2 * 478);

  cls(1);
  const std::string cut = std::string(531, '7') + std::string(109, '.');
  EXPECT_EQ(picture(0, 0, 640, 1)[0], cut);
  EXPECT_EQ(picture(0, 240, 640, 1)[0], "7" + std::string(639, '.'));
  EXPECT_EQ(picture(0, 479, 640, 1)[0], cut);
}

TEST_F(Draw, IlineModes) {
  struct Case {
    int16_t mode, style;
    bool box;      // box (2, 2)-(6, 5), else line (2, 3)-(6, 3)
    Picture want;  // region (0, 0) 9 x 7
  };
  const Picture line = {".........", ".........", ".........", "..44444..", ".........", ".........", "........."};
  const Case cases[] = {
      {0, 0, false, line},
      {7, 0, false, line},
      {99, 3, false, line},
      {-2, 0, false, line},
      {3, 1, false, {".........", ".........", ".........", "..44..4..", ".........", ".........", "........."}},
      {1, 0, true, {".........", ".........", "..44444..", "..4...4..", "..4...4..", "..44444..", "........."}},
      {2, 0, true, {".........", ".........", "..44444..", "..44444..", "..44444..", "..44444..", "........."}},
      {4, 1, true, {".........", ".........", "..44..4..", "......4..", "..4......", "..4..44..", "........."}},
      {5, 9, true, {".........", ".........", "..44444..", "..44..4..", "..4.444..", "..44444..", "........."}},
  };
  for (const auto& c : cases) {
    gfx::reset();
    gfx::set_color(15);
    if (c.box)
      iline(2, 2, 6, 5, 4, c.mode, c.style);
    else
      iline(2, 3, 6, 3, 4, c.mode, c.style);
    EXPECT_EQ(picture(0, 0, 9, 7), c.want) << "mode=" << c.mode;
    EXPECT_EQ(gfx::get_color(), 15) << "mode=" << c.mode << ": the drawing colour is restored";
    EXPECT_EQ(CURCOLOR, 15) << "mode=" << c.mode;
  }
}

TEST_F(Draw, IlineSettingsAfterwards) {
  struct Case {
    int16_t mode;
    gfx::FillSettings fill;
    gfx::LineSettings line;
  };
  // Before each: colour 15, line style 4 / 0x0F0F / thickness 3, fill pattern 7 in colour 2.
  const Case cases[] = {
      {0, {7, 2}, {4, 0x0F0F, 3}}, {1, {7, 2}, {4, 0x0F0F, 3}}, {2, {1, 15}, {4, 0x0F0F, 3}},
      {3, {7, 2}, {0, 0x0F0F, 3}}, {4, {7, 2}, {0, 0x0F0F, 3}}, {5, {1, 15}, {4, 0x0F0F, 3}},
  };
  for (const auto& c : cases) {
    gfx::reset();
    gfx::set_color(15);
    gfx::set_line_style(4, 0x0F0F, 3);
    gfx::set_fill_style(7, 2);
    iline(10, 10, 50, 50, 4, c.mode, 1);
    EXPECT_EQ(gfx::get_fill_settings(), c.fill) << "mode=" << c.mode;
    EXPECT_EQ(gfx::get_line_settings(), c.line) << "mode=" << c.mode;
    EXPECT_EQ(INFO, (gfx::LineSettings{4, 0x0F0F, 3})) << "mode=" << c.mode;
    EXPECT_EQ(gfx::get_color(), 15) << "mode=" << c.mode;
  }
}

TEST_F(Draw, IlineMode3KeepsThickness) {
  gfx::set_line_style(0, 0xFFFF, 3);
  iline(0, 5, 7, 5, 6, 3, 1);  // dotted, thick
  EXPECT_EQ(picture(0, 3, 8, 5), (Picture{"........", "66..66..", "66..66..", "66..66..", "........"}));
}

TEST_F(Draw, WorldLinesAndPoints) {
  gwindow(0, 0, 63.9, 47.9);  // ten pixels per unit
  bline(1, 1, 2.05, 1.09, 12, 0, 0);
  EXPECT_EQ(picture(9, 10, 13, 1)[0], ".CCCCCCCCCCC.");
  EXPECT_EQ(WKX1, 10);
  EXPECT_EQ(WKY1, 10);
  EXPECT_EQ(WKX2, 20);
  EXPECT_EQ(WKY2, 10);
  EXPECT_DOUBLE_EQ(LPX, 2.05);
  EXPECT_DOUBLE_EQ(LPY, 1.09);

  hline(1, 3, 1, 4, 13);
  EXPECT_EQ(picture(10, 29, 1, 13), (Picture{".", "D", "D", "D", "D", "D", "D", "D", "D", "D", "D", "D", "."}));
  EXPECT_DOUBLE_EQ(LPY, 4);

  pset(5.55, 6.66, 14);
  EXPECT_EQ(px(55, 66), 14);
  EXPECT_EQ(WKX1, 55);
  EXPECT_EQ(WKY1, 66);
  EXPECT_DOUBLE_EQ(LPX, 5.55);
  EXPECT_DOUBLE_EQ(LPY, 6.66);
}

TEST_F(Draw, SetLineWidthKeepsStyleAndPattern) {
  gfx::set_line_style(4, 0x1234, 1);
  set_line_width(3);
  EXPECT_EQ(gfx::get_line_settings(), (gfx::LineSettings{4, 0x1234, 3}));
  EXPECT_EQ(INFO, (gfx::LineSettings{4, 0x1234, 1}));
  set_line_width(1);
  EXPECT_EQ(gfx::get_line_settings(), (gfx::LineSettings{4, 0x1234, 1}));
}

TEST_F(Draw, FullCircleOnlyInsideTheWorkArea) {
  struct Case {
    int16_t x, y;
    bool drawn;
  };
  const Case cases[] = {
      {530, 100, false}, {0, 100, false},   {529, 100, true}, {1, 100, true},
      {100, 0, false},   {100, 479, false}, {100, 478, true}, {-5, 100, false},
  };
  for (const auto& c : cases) {
    gfx::reset();
    icir(c.x, c.y, 10, 15);
    EXPECT_EQ(gfx_test::ink_count() > 0, c.drawn) << "case=" << c.x << "," << c.y;
    EXPECT_EQ(gfx::get_line_settings().style, 0) << "case=" << c.x << "," << c.y;
  }
}

TEST_F(Draw, IcircleTypes) {
  gfx::set_fill_style(1, 6);
  gfx::bar(0, 0, 300, 300);
  gfx::set_color(15);

  icircle(100, 100, 10, 14, 2, 1, 0, 90, 0);  // pie slice with the background inside
  EXPECT_EQ(px(103, 97), 0);
  EXPECT_EQ(px(110, 100), 14);
  EXPECT_EQ(px(100, 90), 14);
  EXPECT_EQ(px(97, 103), 6);
  EXPECT_EQ(gfx::get_fill_settings(), (gfx::FillSettings{1, 15}));

  icircle(200, 100, 10, 5, 3, 1, 180, 270, 1);  // pie slice filled solid
  EXPECT_EQ(px(197, 103), 5);
  EXPECT_EQ(px(203, 97), 6);
  EXPECT_EQ(gfx::get_fill_settings(), (gfx::FillSettings{1, 15}));

  icircle(100, 200, 0, 9, 4, 1, 8, 3, 1);  // ellipse with radii a1, a2
  EXPECT_EQ(px(108, 200), 9);
  EXPECT_EQ(px(109, 200), 6);
  EXPECT_EQ(px(100, 203), 9);
  EXPECT_EQ(px(100, 204), 6);
  EXPECT_EQ(px(100, 200), 9);

  gfx::set_line_style(0, 0xABCD, 1);
  icircle(200, 200, 10, 11, 1, 1, 0, 90, 3);  // arc
  EXPECT_EQ(px(210, 200), 11);
  EXPECT_EQ(px(200, 190), 11);
  EXPECT_EQ(px(190, 200), 6);
  EXPECT_EQ(gfx::get_line_settings(), (gfx::LineSettings{0, 0xABCD, 1}));
  EXPECT_EQ(gfx::get_color(), 15);
}

TEST_F(Draw, IcircleRatioStretchesVerticallyAndRestoresAspect) {
  icircle(100, 100, 5, 15, 0, 0.5, 0, 360, 0);
  EXPECT_EQ(px(100, 90), 15);
  EXPECT_EQ(px(100, 110), 15);
  EXPECT_EQ(px(105, 100), 15);
  EXPECT_EQ(px(100, 95), 0);
  int xasp = 0, yasp = 0;
  gfx::get_aspect_ratio(xasp, yasp);
  EXPECT_EQ(xasp, 10000);
  EXPECT_EQ(yasp, 10000);
}

TEST_F(Draw, WorldCirclesScaleByTheHorizontalFactor) {
  gwindow(0, 0, 63.9, 95.8);  // FACTX 10, FACTY 5
  hcircle(10, 20, 2, 15);     // centre (100, 100), radius 20
  EXPECT_EQ(px(120, 100), 15);
  EXPECT_EQ(px(121, 100), 0);
  EXPECT_EQ(px(100, 80), 15);
  EXPECT_DOUBLE_EQ(LPX, 10);
  EXPECT_DOUBLE_EQ(LPY, 20);
  EXPECT_EQ(WKX1, 100);
  EXPECT_EQ(WKY1, 100);

  gfx::reset();
  bcircle(20, 40, 0, 9, 4, 1, 0.8, 0.3, 1);  // centre (200, 200), radii 8 and 3: both times FACTX
  EXPECT_EQ(px(208, 200), 9);
  EXPECT_EQ(px(209, 200), 0);
  EXPECT_EQ(px(200, 203), 9);
  EXPECT_EQ(px(200, 204), 0);

  gfx::reset();
  harc(10, 20, 1, 11, 0.9, 90.7);  // angles truncated: 0 to 90
  EXPECT_EQ(px(110, 100), 11);
  EXPECT_EQ(px(100, 90), 11);
  EXPECT_EQ(px(90, 100), 0);
  EXPECT_EQ(px(100, 110), 0);
}

TEST_F(Draw, IarcInPixels) {
  iarc(50, 50, 5, 3, 180, 270);
  EXPECT_EQ(px(45, 50), 3);
  EXPECT_EQ(px(50, 55), 3);
  EXPECT_EQ(px(55, 50), 0);
  EXPECT_EQ(px(50, 45), 0);
}

TEST_F(Draw, FieldCursorDrawsAndErases) {
  plan::ni = 1;
  plan::nl = 5;
  const auto before = platform::surface().pixels;
  bars();
  EXPECT_EQ(picture(202, 112, 75, 1)[0], "." + std::string(73, 'E') + ".");
  EXPECT_EQ(gfx_test::ink_count(), 73);
  bard();
  EXPECT_EQ(platform::surface().pixels, before);
}

TEST_F(Draw, ColourAndPaletteShorthands) {
  color(3);
  EXPECT_EQ(gfx::get_color(), 3);
  bkcolor(1);
  EXPECT_EQ(platform::surface().palette[0], 1);
  palete(2, 12);
  EXPECT_EQ(platform::surface().palette[2], 12);
  const auto before = platform::surface().pixels;
  gmode();
  EXPECT_EQ(platform::surface().pixels, before);
}

}  // namespace
