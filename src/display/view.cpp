// SPDX-License-Identifier: GPL-2.0-or-later
// The view state: opening the screen, viewport and world window, and the world-to-pixel conversions.
#include "display/view.h"

#include <cmath>
#include <cstdio>

#include "platform/display_open.h"
#include "platform/exit.h"

namespace display {

constinit ViewState view_state;

namespace {

void factors() {
  FACTX = (VX2 - VX1) / (WX2 - WX1);
  FACTY = (VY2 - VY1) / (WY2 - WY1);
}

}  // namespace

void reset() { view_state = ViewState{}; }

void ginit() {
  if (const auto failure = platform::open_display()) {
    std::fprintf(stderr, "ERROR : %s\n", failure->reason.c_str());
    // Deliberately ends here: carrying on without a screen helps nobody.
    throw platform::ProgramExit{1};
  }
  platform::gfx::reset();
}

void gterm() { platform::close_display(); }

void screen() {
  VX1 = WX1 = 0;
  VY1 = WY1 = 0;
  VX2 = WX2 = 639;
  VY2 = WY2 = 479;
  gwindow(0, 0, 639, 479);
  view(0, 0, 639, 479);
}

void view(double vx1, double vy1, double vx2, double vy2) {
  WKX1 = trunc16(vx1);
  WKY1 = trunc16(vy1);
  WKX2 = trunc16(vx2);
  WKY2 = trunc16(vy2);
  platform::gfx::set_viewport(WKX1, WKY1, WKX2, WKY2, true);
  VX1 = vx1, VY1 = vy1, VX2 = vx2, VY2 = vy2;
  factors();
}

void gwindow(double wx1, double wy1, double wx2, double wy2) {
  WX1 = wx1, WY1 = wy1, WX2 = wx2, WY2 = wy2;
  factors();
}

void orgvw() {
  view(ovwx1, ovwy1, ovwx2, ovwy2);
  gwindow(ovwx1, ovwy1, ovwx2, ovwy2);
}

void grfvw(double wx1, double wy1, double wx2, double wy2) {
  view(gvwx1, gvwy1, gvwx2, gvwy2);
  gwindow(wx1, wy1, wx2, wy2);
}

int16_t trunc16(double v) {
  // Saturates instead of overflowing the 16-bit coordinate (undefined behaviour).
  if (std::isnan(v)) return 0;
  if (v >= 32767.0) return 32767;
  if (v <= -32768.0) return -32768;
  return static_cast<int16_t>(v);
}

int16_t fnx(double x) { return trunc16((x - WX1) * FACTX); }
int16_t fny(double y) { return trunc16((y - WY1) * FACTY); }
double fnxu(int16_t n) { return n / FACTX + WX1; }
double fnyu(int16_t n) { return n / FACTY + WY1; }
double fnxh(int16_t n) { return fnxu(n) - fnxu(0); }
double fnyh(int16_t n) { return fnyu(n) - fnyu(0); }
int16_t fnh(double x) { return static_cast<int16_t>(fnx(x) - fnx(0)); }

double fncnt(double a, double b) { return (a + b) / 2; }
double fncr(double f) { return (1 - f) * 2 * 3.141592; }
double fnra(double degrees) { return degrees * 3.141592 / 180; }
double fndist(double x1, double y1, double x2, double y2) {
  return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}
double fndist1(double x1, double y1, double x2, double y2) { return fndist(x1, y1, x2, y2); }

}  // namespace display
