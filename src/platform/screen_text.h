// SPDX-License-Identifier: GPL-2.0-or-later
// The screen read back from its pixels: the text grid's cells recognised against the default font.
//
// Cell (c, r) of the 80 x 25 grid covers pixels x 8c..8c+7, y 19r..19r+18;
// only its top 16 rows (the glyph rows) are read. A pixel is ink when its
// value is not 0. A cell whose ink matches a single-column glyph reads as
// that character; two cells whose ink together matches a double-column glyph
// read as that character (unless each cell alone reads as a single-column
// character or is blank: then the single-column reading wins); a blank cell
// reads as a space; anything else as "?". Blank glyphs (the ideographic
// space) read as spaces.
#pragma once
#include <string>

#include "platform/surface.h"

namespace platform {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 19;

// The whole screen: 25 lines of 80 cells (trailing spaces kept), UTF-8,
// joined by '\n' (no '\n' after the last line).
std::string screen_text(const Surface& s = surface());

// One line of 80 cells.
std::string screen_row(int row, const Surface& s = surface());

// The cells col..col+cols-1 of rows row..row+rows-1 (clamped to the grid),
// lines joined by '\n'. A double-column character cut by the rectangle's
// left or right edge reads as "?" in the cell inside it.
std::string screen_cells(int col, int row, int cols, int rows, const Surface& s = surface());

// The most frequent ink colour in the glyph rows of cell (col, row); 0 when
// the cell has no ink.
int cell_color(int col, int row, const Surface& s = surface());

}  // namespace platform
