// SPDX-License-Identifier: GPL-2.0-or-later
// Text on the graphics screen: the text grid, strings over a cleared background, labels at world points.
#pragma once
#include <cstdint>
#include <string_view>

namespace display {

// Height of a text row in pixels.
inline constexpr int16_t gyodot = 19;

// Current position to pixel (8 * col, 19 * row) of the current viewport.
void locate(int16_t col, int16_t row);
// Writes s at the current position over a cleared background in the current
// colour (whole-screen view set first); the position moves to its end.
void dsptext(std::string_view s);
// Erases in colour 0 the box s would cover at the current position (both
// corners included, so one pixel wider and taller than the text).
void clrtext(std::string_view s);
// s at a world point in `colour`: just 1 centred on the point, otherwise its
// bottom-left corner there. Leaves the default font and left/top justification.
void kanji(double x, double y, std::string_view s, int16_t colour, int16_t just);
// s in the small font at a world point with the given justification (left as set).
void small_moji(int16_t hjust, int16_t vjust, int16_t colour, double x, double y, std::string_view s);
// Width and height in pixels of s in small_moji's font (the text style is left as it was).
int16_t small_width(std::string_view s);
int16_t small_height();
// Reverse video is not provided: does nothing.
void textreverse();
// n spaces through the console, from its cursor.
void spc(int16_t n);
// Waits one second.
void await();
// Text column of lender slot i: 10 * i + 14.
int16_t fnpx(int16_t i);

}  // namespace display
