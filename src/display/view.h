// SPDX-License-Identifier: GPL-2.0-or-later
// The graphics screen's view state: viewport, world window, the world-to-pixel mapping and small geometry helpers.
#pragma once
#include <cstdint>

#include "platform/graphics.h"

namespace display {

// The view state, in one struct: reset() assigns it afresh, and the starting
// values below are the only ones. The drawing routines use the fields by their
// names, references into `view_state` declared after it.
struct ViewState {
  // The viewport in absolute screen pixels (left, top, right, bottom).
  double VX1 = 0, VY1 = 0, VX2 = 639, VY2 = 479;
  // The world window: world coordinates shown at the viewport's edges.
  double WX1 = 0, WY1 = 0, WX2 = 639, WY2 = 479;
  // Pixels per world unit, recomputed by view() and gwindow().
  double FACTX = 1, FACTY = 1;
  // The last integer pixel coordinates computed.
  int16_t WKX1 = 0, WKY1 = 0, WKX2 = 0, WKY2 = 0;
  // The last world point drawn to.
  double LPX = 0, LPY = 0;
  // The drawing colour in force when a drawing routine was entered.
  int16_t CURCOLOR = 0;
  // The line settings read on entry to iline, icircle and set_line_width.
  platform::gfx::LineSettings INFO;
};

extern ViewState view_state;

inline double& VX1 = view_state.VX1;
inline double& VY1 = view_state.VY1;
inline double& VX2 = view_state.VX2;
inline double& VY2 = view_state.VY2;
inline double& WX1 = view_state.WX1;
inline double& WY1 = view_state.WY1;
inline double& WX2 = view_state.WX2;
inline double& WY2 = view_state.WY2;
inline double& FACTX = view_state.FACTX;
inline double& FACTY = view_state.FACTY;
inline int16_t& WKX1 = view_state.WKX1;
inline int16_t& WKY1 = view_state.WKY1;
inline int16_t& WKX2 = view_state.WKX2;
inline int16_t& WKY2 = view_state.WKY2;
inline double& LPX = view_state.LPX;
inline double& LPY = view_state.LPY;
inline int16_t& CURCOLOR = view_state.CURCOLOR;
inline platform::gfx::LineSettings& INFO = view_state.INFO;

// Fixed views: the whole screen, and the graph view left of the menu column.
inline constexpr double ovwx1 = 0, ovwy1 = 0, ovwx2 = 639, ovwy2 = 479;
inline constexpr double gvwx1 = 0, gvwy1 = 0, gvwx2 = 530, gvwy2 = 479;

// Program-start state of the view variables (the whole screen, factors 1).
void reset();

// Opens the display through the platform. On failure prints "ERROR : <reason>"
// on stderr and ends the program with status 1. Then selects the graphics
// mode again (screen cleared, settings at their defaults).
void ginit();
// Closes the display.
void gterm();

// Viewport and window to the whole screen (0, 0, 639, 479); FACTX = FACTY = 1.
void screen();
// Sets the viewport (pixels, truncated) with clipping on; the current
// position moves to its origin. Recomputes FACTX and FACTY.
void view(double vx1, double vy1, double vx2, double vy2);
// Sets the world window; recomputes FACTX and FACTY.
void gwindow(double wx1, double wy1, double wx2, double wy2);
void orgvw();
void grfvw(double wx1, double wy1, double wx2, double wy2);

// World to pixel (relative to the viewport): trunc((x - WX1) * FACTX), toward zero.
int16_t fnx(double x);
int16_t fny(double y);
// Pixel to world, and pixel lengths as world lengths.
double fnxu(int16_t n);
double fnyu(int16_t n);
double fnxh(int16_t n);
double fnyh(int16_t n);
// Pixel length of a horizontal world length: fnx(x) - fnx(0).
int16_t fnh(double x);

double fncnt(double a, double b);
double fncr(double f);
double fnra(double degrees);
double fndist(double x1, double y1, double x2, double y2);
double fndist1(double x1, double y1, double x2, double y2);

// Truncates toward zero into a 16-bit pixel coordinate (saturating).
int16_t trunc16(double v);

}  // namespace display
