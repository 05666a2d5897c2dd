// SPDX-License-Identifier: GPL-2.0-or-later
// The calculation driver of the lender table: computes slot plan::ni and shows its figures and the plan totals.
#pragma once

#include <string>

namespace entry {

// A slot's first-year figure (rows 17-19) in its 10-column cell, with a blank
// before it so that neighbouring slots' figures stand apart.
std::string first_year_cell(double yen);

// Runs the slot's method (the growth-rate solver shows its retry mark "*"),
// marks the slot in use, then writes its monthly and bonus instalments and
// first-year total (rows 17-19), a graduated loan's growth rate (row 11) in
// the slot's column, and the plan totals (column 24, rows 21-23).
void calc();

}  // namespace entry
