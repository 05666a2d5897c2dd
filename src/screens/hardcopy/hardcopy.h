// SPDX-License-Identifier: GPL-2.0-or-later
// The screen hard copy: the whole screen as ESC/P 8-dot bit-image bands on the printer stream.
#pragma once
#include <cstdint>

namespace hardcopy {

// Kept for one copy: the start position (1/60 inch) as low and high byte, and
// the last screen row of the area (rows below it print blank). In one struct:
// reset() assigns it afresh; the names below it are references into it.
struct CopyState {
  std::int16_t N1 = 0;
  std::int16_t N2 = 0;
  std::int16_t Y2 = 0;
};

extern CopyState copy_state;

inline std::int16_t& N1 = copy_state.N1;
inline std::int16_t& N2 = copy_state.N2;
inline std::int16_t& Y2 = copy_state.Y2;

// Most columns a band holds.
inline constexpr int kMaxBandColumns = 640;

// "H: ﾊｰﾄﾞｺﾋﾟｰ": asks "ﾌﾟﾘﾝﾀ準備ok?" and on y or Y copies the whole screen.
void hard_copy();

// Copies the rectangle x1-x2, y1-y2, each band starting `position` 1/60 inch
// from the left margin, then ejects the page. 1 = done, 0 = the area has no rows.
std::int16_t hcopy(std::int16_t position, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

// Fills buffer with the column values of the band whose top row is y; the
// number of columns, x2 - x1 + 1 (at most kMaxBandColumns), or 0 when negative.
std::int16_t get_char(std::int16_t* buffer, std::int16_t x1, std::int16_t x2, std::int16_t y);

// The eight pixels (x, y) ... (x, y + 7) as bits 7 ... 0: 1 where the colour is
// not 0 and the row is not below Y2.
std::int16_t get_Vbyte(std::int16_t x, std::int16_t y);

// Sends one band of n columns in its two passes.
void prt_lin(const std::int16_t* buffer, std::int16_t n);

// Program-start state.
void reset();

}  // namespace hardcopy
