// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing on the graphics screen: clearing, points, lines and boxes, circles and arcs, colours, the field cursor.
#pragma once
#include <cstdint>

namespace display {

// 1 clears the menu column (x 531-639), 2 the whole device, 3 the whole
// screen (whole-screen view left in force); any other mode does nothing.
void cls(int16_t mode);
// Clears the screen and draws the light-grey frame around it.
void gclr();

void pset(double x, double y, int16_t colour);

// A line or box in pixels. mode 1 box outline, 2 solid filled box, 3 line in
// line style `style`, 4 box outline in line style `style`, 5 box filled with
// fill pattern `style` and outlined, any other a plain line. The drawing
// colour is restored; modes 2 and 5 leave the fill solid in that colour,
// modes 3 and 4 leave the line style solid.
void iline(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, int16_t mode, int16_t style);
void bline(double x1, double y1, double x2, double y2, int16_t colour, int16_t mode, int16_t style);
void hline(double x1, double y1, double x2, double y2, int16_t colour);

void set_line_width(int16_t thickness);

// type 1 arc (a1 to a2 degrees), 2 pie slice filled with the background,
// 3 pie slice filled with pattern `style`, 4 filled ellipse of radii a1, a2,
// any other a full circle, drawn only when 0 < x < 530 and 0 < y < 479.
void icircle(int16_t x, int16_t y, int16_t r, int16_t colour, int16_t type, double ratio, int16_t a1, int16_t a2,
             int16_t style);
void bcircle(double x, double y, double r, int16_t colour, int16_t type, double ratio, double a1, double a2,
             int16_t style);
void hcircle(double x, double y, double r, int16_t colour);
void harc(double x, double y, double r, int16_t colour, double a1, double a2);
void icir(int16_t x, int16_t y, int16_t r, int16_t colour);
void iarc(int16_t x, int16_t y, int16_t r, int16_t colour, int16_t a1, int16_t a2);

void bkcolor(int16_t colour);
void color(int16_t colour);
void palete(int16_t index, int16_t colour);
void gmode();

// The lender table's field cursor under slot plan::ni, row plan::nl:
// bars draws it in plan::gcy, bard in plan::gcb.
void bars();
void bard();

}  // namespace display
