// SPDX-License-Identifier: GPL-2.0-or-later
// The rasteriser: viewport, current position, colours, line and fill styles, figures and text on the surface.
//
// Conventions of every operation below:
// - Coordinates are pixels relative to the top-left corner of the viewport.
//   With clipping on, nothing is drawn outside the viewport; with it off,
//   drawing is clipped to the screen only.
// - Every figure includes both of its corner or end points.
// - Colours are palette indices 0-15 (taken modulo 16). Pixel value 0 is the
//   background: "filling with the background" writes 0.
// - Every operation that changes what the screen shows bumps
//   surface().generation.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace platform::gfx {

struct LineSettings {
  std::int16_t style = 0;          // 0 solid, 1 dotted, 2 centre, 3 dashed, 4 user pattern
  std::uint16_t pattern = 0xFFFF;  // the user pattern (used by style 4), kept as given
  std::int16_t thickness = 1;      // 1 normal, 3 thick

  friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

struct FillSettings {
  std::int16_t pattern = 1;  // 0 empty, 1 solid, 2-11 hatch and dot patterns, 12 user pattern
  std::int16_t color = 15;

  friend bool operator==(const FillSettings&, const FillSettings&) = default;
};

struct ViewPort {
  int left = 0, top = 0, right = 639, bottom = 479;  // absolute screen pixels, inclusive
  bool clip = true;

  friend bool operator==(const ViewPort&, const ViewPort&) = default;
};

struct TextSettings {
  int font = 0;       // 0 the default font, 2 the small font
  int direction = 0;  // 0 horizontal, 1 vertical (rotated a quarter turn anticlockwise, reading upward)
  int size = 1;
  int horiz = 0;  // 0 left, 1 centre, 2 right
  int vert = 2;   // 0 bottom, 1 centre, 2 top

  friend bool operator==(const TextSettings&, const TextSettings&) = default;
};

// The dash patterns of line styles 0-3, bit 15 first along the line.
inline constexpr std::array<std::uint16_t, 4> kLinePatterns = {
    0xFFFF,  // 0 solid
    0xCCCC,  // 1 dotted: 2 on, 2 off
    0xFF18,  // 2 centre: long dash, short dash
    0xF8F8,  // 3 dashed: 5 on, 3 off
};

// The 8 x 8 fill patterns 2-11 (row 0 first, bit 7 = leftmost column), tiled
// from the screen's origin. A set bit is drawn in the fill colour, a clear bit
// in the background.
inline constexpr std::array<std::array<std::uint8_t, 8>, 10> kFillPatterns = {{
    {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // 2 horizontal lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // 3 light slashes  ///
    {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81},  // 4 heavy slashes  ///
    {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81},  // 5 heavy backslashes
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // 6 light backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // 7 light hatch  +
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // 8 cross hatch  x
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // 9 interleaving
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // 10 wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // 11 close dots
}};

// Selects the graphics mode again: the whole screen becomes 0, the palette
// the default one, and every setting its default: viewport the whole screen
// with clipping on, current position (0, 0), drawing colour 15, background 0,
// solid lines of thickness 1 (user pattern 0xFFFF), solid fill in colour 15
// (user fill pattern all set), aspect ratio 10000:10000, text left/top in the
// default font, horizontal, size 1. The rasteriser's reset.
void reset();

// Sets the viewport to the absolute rectangle (left, top)-(right, bottom),
// inclusive, and moves the current position to its origin (0, 0). A
// rectangle that is empty or not inside the screen is refused and nothing
// changes.
void set_viewport(int left, int top, int right, int bottom, bool clip);
ViewPort get_viewport();

// Sets the whole screen (not only the viewport) to 0 and the current
// position to (0, 0). Viewport and settings stay.
void clear_device();

// The colour shown for pixel value 0: palette entry 0 becomes default colour c.
void set_bk_color(int c);
int get_bk_color();
// Palette entry `index` shows default colour `colour` from now on.
void set_palette(int index, int colour);

void set_color(int c);
int get_color();

LineSettings get_line_settings();
// style 0-4 (4 takes `pattern`), thickness 1 or 3; any other style or
// thickness is refused and the settings stay as they were.
void set_line_style(int style, unsigned pattern, int thickness);

// pattern 0-12 and its colour; any other pattern is refused.
void set_fill_style(int pattern, int colour);
// The user pattern (style 12) and its colour; selects style 12.
void set_fill_pattern(const std::array<std::uint8_t, 8>& rows, int colour);
FillSettings get_fill_settings();

// A line from (x1, y1) to (x2, y2), both ends included, in the drawing colour
// with the line style: pixel k of the line (k = 0 at (x1, y1)) is drawn when
// bit 15 - (k mod 16) of the style's pattern is set. Thickness 3 also draws
// the pixels one above and below (a mostly horizontal line) or one left and
// right (a mostly vertical line). The current position does not move.
void line(int x1, int y1, int x2, int y2);

// The outline of the box with corners (left, top) and (right, bottom), both
// included: its four sides drawn as line() from (left, top) to (right, top),
// to (right, bottom), to (left, bottom) and back to (left, top).
void rectangle(int left, int top, int right, int bottom);

// Fills the box with corners (left, top) and (right, bottom), both included,
// in the fill style and colour (style 0 writes the background); no outline.
// The corners may come in either order.
void bar(int left, int top, int right, int bottom);

void put_pixel(int x, int y, int colour);
// The pixel value at (x, y) of the viewport (not limited by clipping); 0
// outside the screen.
int get_pixel(int x, int y);

// Aspect ratio: a circle of radius r is drawn r pixels wide and
// r * xasp / yasp pixels (rounded) high. Default 10000:10000 (square pixels).
void get_aspect_ratio(int& xasp, int& yasp);
void set_aspect_ratio(int xasp, int yasp);

// The outline of a circle of radius r around (x, y) (midpoint rasterisation,
// the height scaled by the aspect ratio), in the drawing colour. The line
// thickness applies (3: each outline pixel also gets its four neighbours);
// the dash pattern does not.
void circle(int x, int y, int r);

// The part of that circle from angle `start` to angle `end`, in degrees
// counter-clockwise from the 3 o'clock direction (y grows downward on the
// screen, so 90 is straight up). end < start goes on through 360; a span of
// 360 or more is the full circle. An outline pixel belongs to the arc when
// its angle from the centre lies within the span.
void arc(int x, int y, int start, int end, int r);

// A pie slice: the pixels of the circle's inside whose angle lies in the span
// are filled with the fill style and colour, then the arc and the two radii
// from the centre to the arc's ends are drawn in the drawing colour.
void pie_slice(int x, int y, int start, int end, int r);

// An ellipse with horizontal radius xr and vertical radius yr (the aspect
// ratio does not apply): its inside filled with the fill style and colour,
// its outline in the drawing colour.
void fill_ellipse(int x, int y, int xr, int yr);

// Text justification: horiz 0 left, 1 centre, 2 right; vert 0 bottom,
// 1 centre, 2 top. For horizontal text of width w and height h at (x, y)
// the text's box is [x0, x0 + w - 1] x [y0, y0 + h - 1] with x0 = x (left),
// x - w / 2 (centre) or x - w + 1 (right), and y0 = y (top), y - h / 2
// (centre) or y - h + 1 (bottom): the point is the box's corner pixel.
// Vertical text is laid out the same way in its rotated box (h wide, w high).
void set_text_justify(int horiz, int vert);

// font 0: the default font, 8 x 16 (single column) and 16 x 16 (double
// column) glyphs, each pixel drawn size x size (size < 1 counts as 1); any font
// other than 2 draws with it. font 2: the small font, 5 x 7 glyphs in 6 x 7
// cells, scaled by max(1, size / 4) (size 4: natural size).
void set_text_style(int font, int direction, int size);
TextSettings get_text_settings();

// Draws s (UTF-8) at the current position in the drawing colour, only the
// glyphs' ink (the background shows through). With horizontal direction and
// left justification the current position then moves right by text_width(s).
// A character the default font lacks is drawn as "?" (one column) or "？"
// (two columns); control characters are blank; the small font draws
// characters it lacks as blank cells.
void out_text(std::string_view s);
// The same at (x, y); the current position does not move.
void out_text_xy(int x, int y, std::string_view s);
// Default font: 8 x size per display column (encoding.h); small font:
// 6 x scale per character.
int text_width(std::string_view s);
// Default font: 16 x size; small font: 7 x scale, whatever s holds.
int text_height(std::string_view s);

void move_to(int x, int y);
int get_x();
int get_y();

}  // namespace platform::gfx
