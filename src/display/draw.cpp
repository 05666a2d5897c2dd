// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing routines: clearing, points, lines and boxes, circles and arcs in pixels or world coordinates.
#include "display/draw.h"

#include <cmath>

#include "display/view.h"
#include "plan/plan.h"
#include "platform/graphics.h"

namespace display {

namespace gfx = platform::gfx;

void cls(int16_t mode) {
  switch (mode) {
    case 1:
      orgvw();
      bline(531, 0, 639, 479, 0, 2, 0);
      break;
    case 2:
      gfx::clear_device();
      break;
    case 3:
      orgvw();
      bline(0, 0, 639, 479, 0, 2, 0);
      break;
    default:
      break;
  }
}

void gclr() {
  cls(3);
  iline(0, 0, 639, 479, 7, 1, 0);
}

void pset(double x, double y, int16_t colour) {
  WKX1 = fnx(x);
  WKY1 = fny(y);
  gfx::put_pixel(WKX1, WKY1, colour);
  LPX = x;
  LPY = y;
}

void iline(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, int16_t mode, int16_t style) {
  CURCOLOR = static_cast<int16_t>(gfx::get_color());
  INFO = gfx::get_line_settings();
  gfx::set_color(colour);
  switch (mode) {
    case 1:
      gfx::rectangle(x1, y1, x2, y2);
      break;
    case 2:
      gfx::set_fill_style(1, colour);
      gfx::bar(x1, y1, x2, y2);
      gfx::set_fill_style(1, CURCOLOR);
      break;
    case 3:
      gfx::set_line_style(style, INFO.pattern, INFO.thickness);
      gfx::line(x1, y1, x2, y2);
      gfx::set_line_style(0, INFO.pattern, INFO.thickness);
      break;
    case 4:
      gfx::set_line_style(style, INFO.pattern, INFO.thickness);
      gfx::rectangle(x1, y1, x2, y2);
      gfx::set_line_style(0, INFO.pattern, INFO.thickness);
      break;
    case 5:
      gfx::set_fill_style(style, colour);
      gfx::bar(x1, y1, x2, y2);
      gfx::rectangle(x1, y1, x2, y2);
      gfx::set_fill_style(1, CURCOLOR);
      break;
    default:
      gfx::line(x1, y1, x2, y2);
      break;
  }
  gfx::set_color(CURCOLOR);
}

void bline(double x1, double y1, double x2, double y2, int16_t colour, int16_t mode, int16_t style) {
  WKX1 = fnx(x1);
  WKY1 = fny(y1);
  WKX2 = fnx(x2);
  WKY2 = fny(y2);
  iline(WKX1, WKY1, WKX2, WKY2, colour, mode, style);
  LPX = x2;
  LPY = y2;
}

void hline(double x1, double y1, double x2, double y2, int16_t colour) { bline(x1, y1, x2, y2, colour, 0, 0); }

void set_line_width(int16_t thickness) {
  INFO = gfx::get_line_settings();
  gfx::set_line_style(INFO.style, INFO.pattern, thickness);
}

void icircle(int16_t x, int16_t y, int16_t r, int16_t colour, int16_t type, double ratio, int16_t a1, int16_t a2,
             int16_t style) {
  CURCOLOR = static_cast<int16_t>(gfx::get_color());
  INFO = gfx::get_line_settings();
  gfx::set_color(colour);
  int xasp = 0, yasp = 0;
  gfx::get_aspect_ratio(xasp, yasp);
  const bool stretched = std::fabs(1 - ratio) > 0.001;
  if (stretched) gfx::set_aspect_ratio(static_cast<int>(trunc16(yasp / ratio)), yasp);
  switch (type) {
    case 1:
      gfx::set_line_style(style, INFO.pattern, INFO.thickness);
      gfx::arc(x, y, a1, a2, r);
      gfx::set_line_style(0, INFO.pattern, INFO.thickness);
      break;
    case 2:
      gfx::set_fill_style(0, colour);
      gfx::pie_slice(x, y, a1, a2, r);
      gfx::set_fill_style(1, CURCOLOR);
      break;
    case 3:
      gfx::set_fill_style(style, colour);
      gfx::pie_slice(x, y, a1, a2, r);
      gfx::set_fill_style(1, CURCOLOR);
      break;
    case 4:
      gfx::set_fill_style(style, colour);
      gfx::fill_ellipse(x, y, a1, a2);
      gfx::set_fill_style(1, CURCOLOR);
      break;
    default:
      if (0 < x && x < 530 && 0 < y && y < 479) {
        gfx::set_line_style(style, INFO.pattern, INFO.thickness);
        gfx::circle(x, y, r);
      }
      gfx::set_line_style(0, INFO.pattern, INFO.thickness);
      break;
  }
  if (stretched) gfx::set_aspect_ratio(xasp, yasp);
  gfx::set_color(CURCOLOR);
}

void bcircle(double x, double y, double r, int16_t colour, int16_t type, double ratio, double a1, double a2,
             int16_t style) {
  WKX1 = fnx(x);
  WKY1 = fny(y);
  const int16_t rr = trunc16(r * FACTX);
  const int16_t b1 = type == 4 ? trunc16(a1 * FACTX) : trunc16(a1);
  const int16_t b2 = type == 4 ? trunc16(a2 * FACTX) : trunc16(a2);
  icircle(WKX1, WKY1, rr, colour, type, ratio, b1, b2, style);
  LPX = x;
  LPY = y;
}

void hcircle(double x, double y, double r, int16_t colour) { bcircle(x, y, r, colour, 0, 1, 0, 360, 0); }

void harc(double x, double y, double r, int16_t colour, double a1, double a2) {
  bcircle(x, y, r, colour, 1, 1, a1, a2, 0);
}

void icir(int16_t x, int16_t y, int16_t r, int16_t colour) { icircle(x, y, r, colour, 0, 1, 0, 360, 0); }

void iarc(int16_t x, int16_t y, int16_t r, int16_t colour, int16_t a1, int16_t a2) {
  icircle(x, y, r, colour, 1, 1, a1, a2, 0);
}

void bkcolor(int16_t colour) { gfx::set_bk_color(colour); }
void color(int16_t colour) { gfx::set_color(colour); }
void palete(int16_t index, int16_t colour) { gfx::set_palette(index, colour); }
void gmode() {}

namespace {

void field_cursor(int16_t colour) {
  const int16_t x1 = static_cast<int16_t>(80 * plan::ni + 123);
  const int16_t x2 = static_cast<int16_t>(80 * plan::ni + 195);
  const int16_t y = static_cast<int16_t>(19 * (plan::nl + 1) - 2);
  iline(x1, y, x2, y, colour, 0, 0);
}

}  // namespace

void bars() { field_cursor(plan::gcy); }
void bard() { field_cursor(plan::gcb); }

}  // namespace display
