// SPDX-License-Identifier: GPL-2.0-or-later
// The rasteriser: our own lines, boxes, ellipses, arcs, pie slices and text on the palette-index surface.
#include "platform/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/encoding.h"
#include "platform/font.h"
#include "platform/surface.h"

namespace platform::gfx {

namespace {

struct State {
  ViewPort vp;
  int cpx = 0, cpy = 0;
  int color = 15;
  int bk_color = 0;
  LineSettings line;
  FillSettings fill;
  std::array<std::uint8_t, 8> user_fill{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  int xasp = 10000, yasp = 10000;
  TextSettings text;
};

State st;

constexpr double kPi = 3.14159265358979323846;

void touched() { ++surface().generation; }

// One pixel at viewport coordinates, clipped.
inline void plot(int x, int y, int colour) {
  const int ax = st.vp.left + x;
  const int ay = st.vp.top + y;
  if (st.vp.clip && (ax < st.vp.left || ax > st.vp.right || ay < st.vp.top || ay > st.vp.bottom)) return;
  if (ax < 0 || ax >= kScreenWidth || ay < 0 || ay >= kScreenHeight) return;
  surface().set(ax, ay, static_cast<std::uint8_t>(colour & 15));
}

// The absolute rectangle drawing may touch: the viewport when clipping, else the screen.
struct ClipRect {
  int x0, y0, x1, y1;  // inclusive
};

ClipRect clip_rect() {
  if (!st.vp.clip) return {0, 0, kScreenWidth - 1, kScreenHeight - 1};
  return {std::max(st.vp.left, 0), std::max(st.vp.top, 0), std::min(st.vp.right, kScreenWidth - 1),
          std::min(st.vp.bottom, kScreenHeight - 1)};
}

// One pixel of a fill: the pattern bit at the absolute position picks fill colour or background.
inline void fill_plot(int x, int y) {
  const int ax = st.vp.left + x;
  const int ay = st.vp.top + y;
  bool on = false;
  switch (st.fill.pattern) {
    case 0:
      on = false;
      break;
    case 1:
      on = true;
      break;
    case 12:
      on = (st.user_fill[static_cast<std::size_t>(ay & 7)] >> (7 - (ax & 7))) & 1;
      break;
    default:
      on = (kFillPatterns[static_cast<std::size_t>(st.fill.pattern - 2)][static_cast<std::size_t>(ay & 7)] >>
            (7 - (ax & 7))) &
           1;
  }
  plot(x, y, on ? st.fill.color : 0);
}

std::uint16_t line_bits() {
  return st.line.style == 4 ? st.line.pattern : kLinePatterns[static_cast<std::size_t>(st.line.style)];
}

void draw_line(int x1, int y1, int x2, int y2) {
  const std::uint16_t bits = line_bits();
  const bool thick = st.line.thickness == 3;
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  const bool x_major = dx >= -dy;
  int err = dx + dy;
  int x = x1, y = y1;
  for (unsigned k = 0;; ++k) {
    if ((bits >> (15 - (k & 15))) & 1) {
      plot(x, y, st.color);
      if (thick) {
        if (x_major) {
          plot(x, y - 1, st.color);
          plot(x, y + 1, st.color);
        } else {
          plot(x - 1, y, st.color);
          plot(x + 1, y, st.color);
        }
      }
    }
    if (x == x2 && y == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// The outline points (dx, dy) of an ellipse around the origin, midpoint
// rasterisation; every point of the 8-connected outline is passed at least once.
template <class F>
void ellipse_outline(int rx, int ry, F&& f) {
  if (rx <= 0 || ry <= 0) {
    if (rx <= 0)
      for (int y = -std::max(ry, 0); y <= std::max(ry, 0); ++y) f(0, y);
    else
      for (int x = -rx; x <= rx; ++x) f(x, 0);
    return;
  }
  const auto four = [&](int x, int y) {
    f(x, y);
    f(-x, y);
    f(x, -y);
    f(-x, -y);
  };
  const double rx2 = static_cast<double>(rx) * rx, ry2 = static_cast<double>(ry) * ry;
  int x = 0, y = ry;
  double ddx = 0, ddy = 2 * rx2 * y;
  double d1 = ry2 - rx2 * ry + 0.25 * rx2;
  while (ddx < ddy) {
    four(x, y);
    ++x;
    ddx += 2 * ry2;
    if (d1 < 0) {
      d1 += ddx + ry2;
    } else {
      --y;
      ddy -= 2 * rx2;
      d1 += ddx - ddy + ry2;
    }
  }
  double d2 = ry2 * (x + 0.5) * (x + 0.5) + rx2 * (y - 1.0) * (y - 1.0) - rx2 * ry2;
  while (y >= 0) {
    four(x, y);
    --y;
    ddy -= 2 * rx2;
    if (d2 > 0) {
      d2 += rx2 - ddy;
    } else {
      ++x;
      ddx += 2 * ry2;
      d2 += ddx - ddy + rx2;
    }
  }
}

// An outline pixel, with the thick pen when the line thickness is 3.
void pen_plot(int x, int y) {
  plot(x, y, st.color);
  if (st.line.thickness == 3) {
    plot(x - 1, y, st.color);
    plot(x + 1, y, st.color);
    plot(x, y - 1, st.color);
    plot(x, y + 1, st.color);
  }
}

int aspect_height(int r) {
  if (st.yasp <= 0) return r;
  const long long h = (static_cast<long long>(r) * st.xasp * 2 + st.yasp) / (2LL * st.yasp);
  return static_cast<int>(h);
}

// An angular span: from `from` (0-360) over `span` degrees; full when span >= 360.
struct Span {
  double from;
  double span;
  bool full;
};

Span make_span(int start, int end) {
  int span = end - start;
  const bool full = span >= 360;
  if (span < 0) span = ((span % 360) + 360) % 360;
  double from = std::fmod(static_cast<double>(start), 360.0);
  if (from < 0) from += 360.0;
  return {from, static_cast<double>(span), full};
}

// The angle of (dx, dy) on an ellipse of radii rx, ry, in degrees 0-360,
// counter-clockwise from 3 o'clock with y growing downward.
double point_angle(int dx, int dy, int rx, int ry) {
  const double ax = static_cast<double>(dx) * std::max(ry, 1);
  const double ay = -static_cast<double>(dy) * std::max(rx, 1);
  double a = std::atan2(ay, ax) * 180.0 / kPi;
  if (a < 0) a += 360.0;
  return a;
}

bool in_span(const Span& s, double angle) {
  if (s.full) return true;
  double rel = angle - s.from;
  if (rel < 0) rel += 360.0;
  if (rel >= 360.0 - 1e-9) rel -= 360.0;
  return rel >= -1e-9 && rel <= s.span + 1e-9;
}

// For each row dy of an ellipse, the widest |dx| of its outline.
std::vector<int> row_extents(int rx, int ry) {
  std::vector<int> ext(static_cast<std::size_t>(2 * std::max(ry, 0) + 1), -1);
  ellipse_outline(rx, ry, [&](int dx, int dy) {
    auto& e = ext[static_cast<std::size_t>(dy + std::max(ry, 0))];
    e = std::max(e, std::abs(dx));
  });
  return ext;
}

void fill_inside(int cx, int cy, int rx, int ry, const Span* span) {
  const auto ext = row_extents(rx, ry);
  const int h = std::max(ry, 0);
  for (int dy = -h; dy <= h; ++dy) {
    const int e = ext[static_cast<std::size_t>(dy + h)];
    for (int dx = -e; dx <= e; ++dx) {
      if (span && !(dx == 0 && dy == 0) && !in_span(*span, point_angle(dx, dy, rx, ry))) continue;
      fill_plot(cx + dx, cy + dy);
    }
  }
}

void draw_arc(int cx, int cy, int rx, int ry, const Span& span) {
  ellipse_outline(rx, ry, [&](int dx, int dy) {
    if (in_span(span, point_angle(dx, dy, rx, ry))) pen_plot(cx + dx, cy + dy);
  });
}

// The point of the ellipse at an angle, rounded to the pixel grid.
void ellipse_point(int rx, int ry, double degrees, int& x, int& y) {
  const double a = degrees * kPi / 180.0;
  x = static_cast<int>(std::lround(rx * std::cos(a)));
  y = static_cast<int>(-std::lround(ry * std::sin(a)));
}

// Text ----------------------------------------------------------------------

int small_scale() { return std::max(1, st.text.size / 4); }
int font_size() { return std::max(1, st.text.size); }
bool small_font() { return st.text.font == 2; }

int char_advance(char32_t c) {
  if (small_font()) return font::kSmallAdvance * small_scale();
  return char_columns(c) * font::kNarrowWidth * font_size();
}

// Puts one glyph pixel (gx, gy) of a character whose cell starts `along`
// pixels into the text box at (x0, y0) (horizontal) or rising from (x0, y0)
// (vertical, y0 = the box's bottom row); each glyph pixel covers scale x scale.
struct TextPen {
  int x0, y0;
  bool vertical;
  int scale;
  void put(int along, int gx, int gy) const {
    for (int sy = 0; sy < scale; ++sy)
      for (int sx = 0; sx < scale; ++sx) {
        const int u = along + gx * scale + sx;  // along the text
        const int v = gy * scale + sy;          // across the text, downward in the glyph
        if (vertical)
          plot(x0 + v, y0 - u, st.color);
        else
          plot(x0 + u, y0 + v, st.color);
      }
  }
};

void draw_char(const TextPen& pen, int along, char32_t c) {
  if (small_font()) {
    const std::uint8_t* rows = font::small_glyph(c);
    if (!rows) return;
    for (int gy = 0; gy < font::kSmallHeight; ++gy)
      for (int gx = 0; gx < font::kSmallWidth; ++gx)
        if ((rows[gy] >> (font::kSmallWidth - 1 - gx)) & 1) pen.put(along, gx, gy);
    return;
  }
  if (c < 0x20 || c == 0x7F) return;
  font::Glyph g = font::glyph(c);
  if (!g.bits) g = font::glyph(char_columns(c) == 1 ? U'?' : U'？');
  if (!pen.vertical && pen.scale == 1) {  // the common case, written straight into the surface
    const ClipRect clip = clip_rect();
    const int ax = st.vp.left + pen.x0 + along, ay = st.vp.top + pen.y0;
    Surface& s = surface();
    const auto colour = static_cast<std::uint8_t>(st.color);
    for (int gy = 0; gy < font::kGlyphHeight; ++gy) {
      const int y = ay + gy;
      if (y < clip.y0 || y > clip.y1) continue;
      for (int gx = 0; gx < g.width; ++gx) {
        const int x = ax + gx;
        if (g.ink(gx, gy) && x >= clip.x0 && x <= clip.x1) s.set(x, y, colour);
      }
    }
    return;
  }
  for (int gy = 0; gy < font::kGlyphHeight; ++gy)
    for (int gx = 0; gx < g.width; ++gx)
      if (g.ink(gx, gy)) pen.put(along, gx, gy);
}

void draw_text(int x, int y, std::string_view s) {
  const int w = text_width(s);
  const int h = text_height(s);
  const bool vertical = st.text.direction == 1;
  // Extent across x and along y of the text's box.
  const int box_w = vertical ? h : w;
  const int box_h = vertical ? w : h;
  const int x0 = st.text.horiz == 1 ? x - box_w / 2 : st.text.horiz == 2 ? x - box_w + 1 : x;
  const int y0 = st.text.vert == 1 ? y - box_h / 2 : st.text.vert == 0 ? y - box_h + 1 : y;
  const TextPen pen{x0, vertical ? y0 + box_h - 1 : y0, vertical, small_font() ? small_scale() : font_size()};
  int along = 0;
  for (char32_t c : Utf8Chars(s)) {
    draw_char(pen, along, c);
    along += char_advance(c);
  }
  touched();
}

}  // namespace

void reset() {
  st = State{};
  Surface& s = surface();
  s.pixels.fill(0);
  for (std::uint8_t i = 0; i < 16; ++i) s.palette[i] = i;
  touched();
}

void set_viewport(int left, int top, int right, int bottom, bool clip) {
  if (left < 0 || top < 0 || right >= kScreenWidth || bottom >= kScreenHeight || left > right || top > bottom) return;
  st.vp = {left, top, right, bottom, clip};
  st.cpx = 0;
  st.cpy = 0;
}

ViewPort get_viewport() { return st.vp; }

void clear_device() {
  surface().pixels.fill(0);
  st.cpx = 0;
  st.cpy = 0;
  touched();
}

void set_bk_color(int c) {
  st.bk_color = c & 15;
  surface().palette[0] = static_cast<std::uint8_t>(st.bk_color);
  touched();
}

int get_bk_color() { return st.bk_color; }

void set_palette(int index, int colour) {
  surface().palette[static_cast<std::size_t>(index & 15)] = static_cast<std::uint8_t>(colour & 15);
  touched();
}

void set_color(int c) { st.color = c & 15; }
int get_color() { return st.color; }

LineSettings get_line_settings() { return st.line; }

void set_line_style(int style, unsigned pattern, int thickness) {
  if (style < 0 || style > 4 || (thickness != 1 && thickness != 3)) return;
  st.line = {static_cast<std::int16_t>(style), static_cast<std::uint16_t>(pattern & 0xFFFF),
             static_cast<std::int16_t>(thickness)};
}

void set_fill_style(int pattern, int colour) {
  if (pattern < 0 || pattern > 12) return;
  st.fill = {static_cast<std::int16_t>(pattern), static_cast<std::int16_t>(colour & 15)};
}

void set_fill_pattern(const std::array<std::uint8_t, 8>& rows, int colour) {
  st.user_fill = rows;
  st.fill = {12, static_cast<std::int16_t>(colour & 15)};
}

FillSettings get_fill_settings() { return st.fill; }

void line(int x1, int y1, int x2, int y2) {
  draw_line(x1, y1, x2, y2);
  touched();
}

void rectangle(int left, int top, int right, int bottom) {
  draw_line(left, top, right, top);
  draw_line(right, top, right, bottom);
  draw_line(right, bottom, left, bottom);
  draw_line(left, bottom, left, top);
  touched();
}

void bar(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // Only the part that can be visible is visited.
  const ClipRect c = clip_rect();
  const int x_lo = std::max(left + st.vp.left, c.x0), x_hi = std::min(right + st.vp.left, c.x1);
  const int y_lo = std::max(top + st.vp.top, c.y0), y_hi = std::min(bottom + st.vp.top, c.y1);
  if (x_lo <= x_hi && (st.fill.pattern == 0 || st.fill.pattern == 1)) {
    const std::uint8_t v = st.fill.pattern == 1 ? static_cast<std::uint8_t>(st.fill.color) : 0;
    for (int y = y_lo; y <= y_hi; ++y)
      std::fill_n(&surface().pixels[static_cast<std::size_t>(y * kScreenWidth + x_lo)], x_hi - x_lo + 1, v);
  } else {
    for (int y = y_lo; y <= y_hi; ++y)
      for (int x = x_lo; x <= x_hi; ++x) fill_plot(x - st.vp.left, y - st.vp.top);
  }
  touched();
}

void put_pixel(int x, int y, int colour) {
  plot(x, y, colour);
  touched();
}

int get_pixel(int x, int y) {
  const int ax = st.vp.left + x, ay = st.vp.top + y;
  if (ax < 0 || ax >= kScreenWidth || ay < 0 || ay >= kScreenHeight) return 0;
  return surface().at(ax, ay);
}

void get_aspect_ratio(int& xasp, int& yasp) {
  xasp = st.xasp;
  yasp = st.yasp;
}

void set_aspect_ratio(int xasp, int yasp) {
  st.xasp = xasp;
  st.yasp = yasp;
}

void circle(int x, int y, int r) {
  ellipse_outline(r, aspect_height(r), [&](int dx, int dy) { pen_plot(x + dx, y + dy); });
  touched();
}

void arc(int x, int y, int start, int end, int r) {
  draw_arc(x, y, r, aspect_height(r), make_span(start, end));
  touched();
}

void pie_slice(int x, int y, int start, int end, int r) {
  const int ry = aspect_height(r);
  const Span span = make_span(start, end);
  fill_inside(x, y, r, ry, &span);
  draw_arc(x, y, r, ry, span);
  int ex, ey;
  const LineSettings saved = st.line;
  st.line.style = 0;  // the radii are solid, like the arc
  ellipse_point(r, ry, span.from, ex, ey);
  draw_line(x, y, x + ex, y + ey);
  ellipse_point(r, ry, span.from + span.span, ex, ey);
  draw_line(x, y, x + ex, y + ey);
  st.line = saved;
  touched();
}

void fill_ellipse(int x, int y, int xr, int yr) {
  fill_inside(x, y, xr, yr, nullptr);
  ellipse_outline(xr, yr, [&](int dx, int dy) { pen_plot(x + dx, y + dy); });
  touched();
}

void set_text_justify(int horiz, int vert) {
  st.text.horiz = std::clamp(horiz, 0, 2);
  st.text.vert = std::clamp(vert, 0, 2);
}

void set_text_style(int font, int direction, int size) {
  st.text.font = font;
  st.text.direction = direction == 1 ? 1 : 0;
  st.text.size = size;
}

TextSettings get_text_settings() { return st.text; }

void out_text(std::string_view s) {
  draw_text(st.cpx, st.cpy, s);
  if (st.text.direction == 0 && st.text.horiz == 0) st.cpx += text_width(s);
}

void out_text_xy(int x, int y, std::string_view s) { draw_text(x, y, s); }

int text_width(std::string_view s) {
  if (small_font()) {
    int n = 0;
    for (char32_t c : Utf8Chars(s)) {
      (void)c;
      ++n;
    }
    return n * font::kSmallAdvance * small_scale();
  }
  return display_columns(s) * font::kNarrowWidth * font_size();
}

int text_height(std::string_view) {
  return small_font() ? font::kSmallHeight * small_scale() : font::kGlyphHeight * font_size();
}

void move_to(int x, int y) {
  st.cpx = x;
  st.cpy = y;
}

int get_x() { return st.cpx; }
int get_y() { return st.cpy; }

}  // namespace platform::gfx
