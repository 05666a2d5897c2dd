// SPDX-License-Identifier: GPL-2.0-or-later
// Whole-yen arithmetic, the grouped number text of amounts, and the growth-rate functions.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace engine {

// Truncates x toward zero to a whole number (never rounds to nearest).
// 64-bit, so that amounts up to 999,999 万 and their sums stay exact;
// NaN gives 0 and values beyond the 64-bit range are clamped. Inline: the schedules call it
// for every figure of every period.
inline int64_t int45(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 9223372036854775807.0) return INT64_MAX;
  if (x <= -9223372036854775807.0) return INT64_MIN;
  return static_cast<int64_t>(x);
}

// value rounded to whole units, grouped by "," in threes, right-aligned in exactly
// `width` characters. Negative values keep their minus sign in front of the first group.
// A grouped text too wide for the width loses only its leading spaces; failing that the
// digits (and sign) go without separators, and failing that the width is filled with "*".
std::string intchrcom(double value, int width);

// The same figure in a column of `width` characters that always keeps a blank before it,
// so that figures set side by side never run together: a grouped text that would fill
// the column goes without separators, and one that still would is width - 1 "*"s.
// Whatever intchrcom shows with a blank in front is shown the same; a column of one
// character has no room for a blank and is intchrcom's.
std::string column_figure(double value, int width);

// A rate in percent as the lender table shows it: two decimals right-aligned in
// 9 characters and a percent sign. A value that rounds to zero shows as 0.00,
// never as -0.00.
std::string rate_text(double percent);

// Buffer form: writes the width characters and a terminating zero into dest,
// which must hold width + 1 bytes.
void intchrcom(double value, int16_t width, char* dest);

// Solver inputs of the growth-rate functions, set by the graduated calculation
// (reset with the schedule state by engine::reset()):
struct Solver {
  double rn = 0;   // growth factor of the whole term, (1 + r0)^(12 nt)
  double r1 = 0;   // effective annual rate, (1 + r0)^12 - 1
  int16_t nt = 0;  // term in years
};
// The fourth input is the first-year ratio plan::dinc.
extern Solver solver;
inline double& rn = solver.rn;
inline double& r1 = solver.r1;
inline int16_t& nt = solver.nt;

double fntx(double x);   // (rn - (1+x)^nt) r1 - rn (r1 - x) / dinc
double fndtx(double x);  // derivative of fntx
double fninc(double x);  // one Newton step on fntx
double fnetx(double x);  // ratio form: 1 exactly at the wanted growth rate

}  // namespace engine
