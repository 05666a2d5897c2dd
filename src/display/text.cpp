// SPDX-License-Identifier: GPL-2.0-or-later
// Text placement: the text grid's locate and dsptext, and labels at world points for the graphs.
#include "display/text.h"

#include <algorithm>

#include "display/draw.h"
#include "display/view.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/graphics.h"

namespace display {

namespace gfx = platform::gfx;

void locate(int16_t col, int16_t row) { gfx::move_to(8 * col, 19 * row); }

void dsptext(std::string_view s) {
  const int x = gfx::get_x();
  const int y = gfx::get_y();
  orgvw();
  gfx::move_to(x, y);
  clrtext(s);
  gfx::out_text(s);
}

void clrtext(std::string_view s) {
  const int x = gfx::get_x();
  const int y = gfx::get_y();
  const int w = gfx::text_width(s);
  const int h = gfx::text_height(s);
  // Kept as it always was: both corners are included, so the box is one pixel wider and taller than the text.
  bline(x, y, x + w, y + h, 0, 2, 0);
}

void kanji(double x, double y, std::string_view s, int16_t colour, int16_t just) {
  if (!s.empty()) {
    if (just == 1)
      gfx::set_text_justify(1, 1);
    else
      gfx::set_text_justify(0, 0);
    gfx::set_text_style(0, 0, 1);
    CURCOLOR = static_cast<int16_t>(gfx::get_color());
    gfx::set_color(colour);
    WKX1 = fnx(x);
    WKY1 = fny(y);
    gfx::out_text_xy(WKX1, WKY1, s);
    gfx::set_color(CURCOLOR);
  }
  gfx::set_text_justify(0, 2);
}

void small_moji(int16_t hjust, int16_t vjust, int16_t colour, double x, double y, std::string_view s) {
  gfx::set_text_justify(hjust, vjust);
  CURCOLOR = static_cast<int16_t>(gfx::get_color());
  gfx::set_color(colour);
  const int16_t px = fnx(x);
  const int16_t py = fny(y);
  // Kept as it always was: the small font and this justification stay in force until the next kanji.
  gfx::set_text_style(2, 0, 4);
  gfx::out_text_xy(px, py, s);
  gfx::set_color(CURCOLOR);
}

namespace {

// Measures with the small font in force, then puts the text style back.
template <typename Measure>
int16_t in_small_font(Measure measure) {
  const gfx::TextSettings saved = gfx::get_text_settings();
  gfx::set_text_style(2, 0, 4);
  const int n = measure();
  gfx::set_text_style(saved.font, saved.direction, saved.size);
  return static_cast<int16_t>(n);
}

}  // namespace

int16_t small_width(std::string_view s) {
  return in_small_font([s] { return gfx::text_width(s); });
}

int16_t small_height() {
  return in_small_font([] { return gfx::text_height(""); });
}

void textreverse() {}

void spc(int16_t n) {
  // The count is kept to 0-255, the range of its 8-bit counter, instead of
  // looping without end on a larger n.
  const int count = std::clamp<int>(n, 0, 255);
  for (int i = 0; i < count; ++i) platform::console_write(" ");
}

void await() { platform::delay_ms(1000); }

int16_t fnpx(int16_t i) { return static_cast<int16_t>(10 * i + 14); }

}  // namespace display
