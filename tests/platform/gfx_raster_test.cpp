// SPDX-License-Identifier: GPL-2.0-or-later
// Rasteriser tests: exact pixels of lines, styles, boxes, bars, clipping, circles, arcs, pie slices, ellipses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx_picture.h"
#include "platform/graphics.h"
#include "platform/surface.h"

namespace gfx = platform::gfx;
using gfx_test::picture;
using Picture = std::vector<std::string>;

namespace {

class Raster : public ::testing::Test {
 protected:
  void SetUp() override { gfx_test::reset_all(); }
};

TEST_F(Raster, LinesIncludeBothEnds) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    Picture want;  // region (0, 0) 6 x 4
  };
  const Case cases[] = {
      {"horizontal", 1, 1, 4, 1, {"......", ".4444.", "......", "......"}},
      {"backward", 4, 2, 1, 2, {"......", "......", ".4444.", "......"}},
      {"vertical", 2, 0, 2, 3, {"..4...", "..4...", "..4...", "..4..."}},
      {"diagonal", 0, 0, 3, 3, {"4.....", ".4....", "..4...", "...4.."}},
      {"shallow", 0, 0, 5, 2, {"44....", "..44..", "....44", "......"}},
      {"point", 3, 1, 3, 1, {"......", "...4..", "......", "......"}},
  };
  for (const auto& c : cases) {
    gfx::reset();
    gfx::set_color(4);
    gfx::line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(picture(0, 0, 6, 4), c.want) << "case=" << c.name;
    EXPECT_EQ(gfx::get_x(), 0) << "case=" << c.name << ": line must not move the current position";
  }
}

TEST_F(Raster, LineStylesAndThickness) {
  struct Case {
    const char* name;
    int style;
    unsigned pattern;
    int thickness;
    Picture want;  // line (0, 1)-(19, 1), region (0, 0) 20 x 3
  };
  const Case cases[] = {
      {"solid", 0, 0, 1, {"....................", "EEEEEEEEEEEEEEEEEEEE", "...................."}},
      {"dotted", 1, 0, 1, {"....................", "EE..EE..EE..EE..EE..", "...................."}},
      {"centre", 2, 0, 1, {"....................", "EEEEEEEE...EE...EEEE", "...................."}},
      {"dashed", 3, 0, 1, {"....................", "EEEEE...EEEEE...EEEE", "...................."}},
      {"user", 4, 0x8001, 1, {"....................", "E..............EE...", "...................."}},
      {"thick", 0, 0, 3, {"EEEEEEEEEEEEEEEEEEEE", "EEEEEEEEEEEEEEEEEEEE", "EEEEEEEEEEEEEEEEEEEE"}},
      {"thick dotted", 1, 0, 3, {"EE..EE..EE..EE..EE..", "EE..EE..EE..EE..EE..", "EE..EE..EE..EE..EE.."}},
  };
  for (const auto& c : cases) {
    gfx::reset();
    gfx::set_color(14);
    gfx::set_line_style(c.style, c.pattern, c.thickness);
    gfx::line(0, 1, 19, 1);
    EXPECT_EQ(picture(0, 0, 20, 3), c.want) << "case=" << c.name;
  }
}

TEST_F(Raster, ThickVerticalLineWidensSideways) {
  gfx::set_color(2);
  gfx::set_line_style(0, 0xFFFF, 3);
  gfx::line(2, 1, 2, 3);
  EXPECT_EQ(picture(0, 0, 5, 5), (Picture{".....", ".222.", ".222.", ".222.", "....."}));
}

TEST_F(Raster, RefusedLineSettingsLeaveThemAlone) {
  gfx::set_line_style(3, 0x1234, 3);
  const gfx::LineSettings before = gfx::get_line_settings();
  EXPECT_EQ(before, (gfx::LineSettings{3, 0x1234, 3}));
  gfx::set_line_style(5, 0, 1);
  gfx::set_line_style(0, 0, 2);
  EXPECT_EQ(gfx::get_line_settings(), before);
}

TEST_F(Raster, RectangleOutlineIncludesCorners) {
  gfx::set_color(5);
  gfx::rectangle(1, 1, 5, 3);
  EXPECT_EQ(picture(0, 0, 7, 5), (Picture{".......", ".55555.", ".5...5.", ".55555.", "......."}));
  gfx::reset();
  gfx::set_color(5);
  gfx::rectangle(5, 3, 1, 1);  // corners in the other order: the same box
  EXPECT_EQ(picture(0, 0, 7, 5), (Picture{".......", ".55555.", ".5...5.", ".55555.", "......."}));
}

TEST_F(Raster, BarFillsInclusiveBoxWithoutOutline) {
  gfx::set_color(15);  // the outline colour must not appear
  gfx::set_fill_style(1, 3);
  gfx::bar(4, 3, 1, 1);
  EXPECT_EQ(picture(0, 0, 6, 5), (Picture{"......", ".3333.", ".3333.", ".3333.", "......"}));
}

TEST_F(Raster, BarPatternsAndEmptyFill) {
  gfx::set_fill_style(2, 6);  // horizontal lines on rows 0 and 4 of every 8
  gfx::bar(0, 0, 3, 5);
  EXPECT_EQ(picture(0, 0, 4, 6), (Picture{"6666", "....", "....", "....", "6666", "...."}));

  gfx::set_fill_style(3, 6);  // light slashes
  gfx::bar(0, 0, 7, 7);
  EXPECT_EQ(picture(0, 0, 8, 8),
            (Picture{".......6", "......6.", ".....6..", "....6...", "...6....", "..6.....", ".6......", "6......."}));

  gfx::set_fill_pattern({0xF0, 0x0F, 0, 0, 0, 0, 0, 0}, 9);
  EXPECT_EQ(gfx::get_fill_settings(), (gfx::FillSettings{12, 9}));
  gfx::bar(0, 0, 7, 1);
  EXPECT_EQ(picture(0, 0, 8, 2), (Picture{"9999....", "....9999"}));

  gfx::set_fill_style(0, 9);  // empty: the background, over whatever was there
  gfx::bar(0, 0, 7, 7);
  EXPECT_EQ(gfx_test::ink_count(), 0);
}

TEST_F(Raster, ViewportOffsetsAndClips) {
  gfx::set_viewport(10, 20, 14, 22, true);
  gfx::set_color(12);
  gfx::line(-5, 1, 20, 1);    // clipped to x 10-14
  gfx::put_pixel(0, 0, 7);    // the viewport's origin: (10, 20)
  gfx::put_pixel(5, 0, 7);    // outside: not drawn
  gfx::put_pixel(-1, -1, 7);  // outside: not drawn
  EXPECT_EQ(picture(8, 19, 9, 5), (Picture{".........", "..7......", "..CCCCC..", ".........", "........."}));
  EXPECT_EQ(gfx::get_pixel(0, 1), 12);  // relative to the viewport
  EXPECT_EQ(gfx::get_pixel(-10, -20), 0);
  EXPECT_EQ(gfx::get_pixel(-1000, 0), 0);  // off the screen

  gfx::set_viewport(10, 20, 14, 22, false);  // clipping off: only the screen's edge clips
  gfx::line(-12, 2, 20, 2);
  EXPECT_EQ(picture(0, 22, 640, 1)[0], std::string(31, 'C') + std::string(609, '.'));
}

TEST_F(Raster, ViewportMovesCurrentPositionAndRefusesBadRectangles) {
  gfx::move_to(30, 40);
  gfx::set_viewport(100, 100, 200, 200, true);
  EXPECT_EQ(gfx::get_x(), 0);
  EXPECT_EQ(gfx::get_y(), 0);
  const gfx::ViewPort good = gfx::get_viewport();
  gfx::set_viewport(10, 10, 5, 20, true);
  gfx::set_viewport(0, 0, 640, 479, true);
  gfx::set_viewport(-1, 0, 10, 10, true);
  EXPECT_EQ(gfx::get_viewport(), good);
}

TEST_F(Raster, BarClipsToViewport) {
  gfx::set_viewport(2, 2, 4, 3, true);
  gfx::set_fill_style(1, 10);
  gfx::bar(-5, -5, 50, 50);
  EXPECT_EQ(picture(0, 0, 6, 5), (Picture{"......", "......", "..AAA.", "..AAA.", "......"}));
}

TEST_F(Raster, ClearDeviceAndReset) {
  gfx::set_fill_style(1, 4);
  gfx::bar(0, 0, 639, 479);
  gfx::set_viewport(10, 10, 100, 100, true);
  gfx::move_to(5, 6);
  gfx::clear_device();
  EXPECT_EQ(gfx_test::ink_count(), 0);
  EXPECT_EQ(gfx::get_x(), 0);
  EXPECT_EQ(gfx::get_viewport(), (gfx::ViewPort{10, 10, 100, 100, true}));

  gfx::set_color(3);
  gfx::set_bk_color(1);
  gfx::set_palette(5, 9);
  gfx::set_line_style(1, 0, 3);
  gfx::set_text_justify(1, 1);
  gfx::set_text_style(2, 1, 4);
  gfx::set_aspect_ratio(1, 2);
  gfx::bar(0, 0, 5, 5);
  gfx::reset();
  EXPECT_EQ(gfx_test::ink_count(), 0);
  EXPECT_EQ(gfx::get_viewport(), gfx::ViewPort{});
  EXPECT_EQ(gfx::get_color(), 15);
  EXPECT_EQ(gfx::get_bk_color(), 0);
  EXPECT_EQ(gfx::get_line_settings(), gfx::LineSettings{});
  EXPECT_EQ(gfx::get_fill_settings(), (gfx::FillSettings{1, 15}));
  EXPECT_EQ(gfx::get_text_settings(), (gfx::TextSettings{0, 0, 1, 0, 2}));
  int xasp = 0, yasp = 0;
  gfx::get_aspect_ratio(xasp, yasp);
  EXPECT_EQ(xasp, 10000);
  EXPECT_EQ(yasp, 10000);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(platform::surface().palette[static_cast<std::size_t>(i)], i);
}

TEST_F(Raster, BackgroundAndPaletteChangeWhatPixelsShow) {
  gfx::set_bk_color(1);
  EXPECT_EQ(gfx::get_bk_color(), 1);
  EXPECT_EQ(platform::surface().rgb(0, 0).b, 0xAA);  // pixel value 0 now shows blue
  gfx::set_palette(4, 14);
  gfx::put_pixel(3, 3, 4);
  const platform::Rgb shown = platform::surface().rgb(3, 3);
  EXPECT_EQ(shown.r, 0xFF);
  EXPECT_EQ(shown.g, 0xFF);
  EXPECT_EQ(shown.b, 0x55);
  EXPECT_EQ(gfx::get_pixel(3, 3), 4);  // the pixel keeps its value
}

TEST_F(Raster, DrawingBumpsGeneration) {
  const auto g0 = platform::surface().generation;
  gfx::line(0, 0, 1, 1);
  const auto g1 = platform::surface().generation;
  gfx::out_text_xy(0, 0, "A");
  const auto g2 = platform::surface().generation;
  EXPECT_GT(g1, g0);
  EXPECT_GT(g2, g1);
}

TEST_F(Raster, CircleOfRadiusThree) {
  gfx::set_color(11);
  gfx::circle(3, 3, 3);
  EXPECT_EQ(picture(0, 0, 7, 7),
            (Picture{"..BBB..", ".B...B.", "B.....B", "B.....B", "B.....B", ".B...B.", "..BBB.."}));
}

TEST_F(Raster, CircleFollowsAspectRatio) {
  gfx::set_color(11);
  gfx::set_aspect_ratio(20000, 10000);  // twice as high as wide
  gfx::circle(10, 10, 2);
  int top = 99, bottom = -1, left = 99, right = -1;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x)
      if (platform::surface().at(x, y)) {
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
  EXPECT_EQ(left, 8);
  EXPECT_EQ(right, 12);
  EXPECT_EQ(top, 6);
  EXPECT_EQ(bottom, 14);
}

TEST_F(Raster, ArcsRunCounterClockwiseFromThreeOClock) {
  struct Case {
    const char* name;
    int start, end;
    Picture want;  // circle of radius 3 around (3, 3)
  };
  const Case cases[] = {
      {"0-90", 0, 90, {"...BB..", ".....B.", "......B", "......B", ".......", ".......", "......."}},
      {"90-180", 90, 180, {"..BB...", ".B.....", "B......", "B......", ".......", ".......", "......."}},
      {"350-10 wraps", 350, 10, {".......", ".......", ".......", "......B", ".......", ".......", "......."}},
      {"full", 0, 360, {"..BBB..", ".B...B.", "B.....B", "B.....B", "B.....B", ".B...B.", "..BBB.."}},
  };
  for (const auto& c : cases) {
    gfx::reset();
    gfx::set_color(11);
    gfx::arc(3, 3, c.start, c.end, 3);
    EXPECT_EQ(picture(0, 0, 7, 7), c.want) << "case=" << c.name;
  }
}

TEST_F(Raster, PieSliceFillsInsideAndOutlines) {
  gfx::set_color(4);
  gfx::set_fill_style(1, 2);
  gfx::pie_slice(4, 4, 0, 90, 4);
  EXPECT_EQ(picture(0, 0, 9, 9), (Picture{"....44...", "....4244.", "....4224.", "....42224", "....44444", ".........",
                                          ".........", ".........", "........."}));
}

TEST_F(Raster, PieSliceWithEmptyFillErasesItsInside) {
  gfx::set_fill_style(1, 6);
  gfx::bar(0, 0, 20, 20);
  gfx::set_color(15);
  gfx::set_fill_style(0, 15);
  gfx::pie_slice(10, 10, 180, 360, 5);
  EXPECT_EQ(platform::surface().at(10, 13), 0);   // inside the lower half: background
  EXPECT_EQ(platform::surface().at(10, 15), 15);  // the arc
  EXPECT_EQ(platform::surface().at(8, 10), 15);   // the radii along the horizontal
  EXPECT_EQ(platform::surface().at(10, 7), 6);    // the upper half is not part of the slice
}

TEST_F(Raster, FillEllipseFillsThenOutlines) {
  gfx::set_color(1);
  gfx::set_fill_style(1, 13);
  gfx::fill_ellipse(5, 2, 5, 2);
  EXPECT_EQ(picture(0, 0, 11, 5), (Picture{"..1111111..", ".1DDDDDDD1.", "1DDDDDDDDD1", ".1DDDDDDD1.", "..1111111.."}));
}

TEST_F(Raster, FillEllipseIgnoresAspectRatio) {
  gfx::set_aspect_ratio(30000, 10000);
  gfx::set_color(1);
  gfx::set_fill_style(1, 1);
  gfx::fill_ellipse(5, 5, 2, 2);
  EXPECT_EQ(platform::surface().at(5, 3), 1);
  EXPECT_EQ(platform::surface().at(5, 2), 0);
  EXPECT_EQ(platform::surface().at(5, 7), 1);
  EXPECT_EQ(platform::surface().at(5, 8), 0);
}

TEST_F(Raster, FiguresClipToViewport) {
  gfx::set_viewport(0, 0, 5, 5, true);
  gfx::set_color(7);
  gfx::circle(5, 5, 4);
  gfx::set_fill_style(1, 7);
  gfx::fill_ellipse(5, 5, 4, 4);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if (x > 5 || y > 5) {
        ASSERT_EQ(platform::surface().at(x, y), 0) << x << "," << y;
      }
  EXPECT_EQ(platform::surface().at(5, 5), 7);
}

}  // namespace
