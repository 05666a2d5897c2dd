// SPDX-License-Identifier: GPL-2.0-or-later
// The rate table screen ("4: 金利表更新"): the whole table, its in-place editor and its menu.
#pragma once
#include <cstdint>

namespace ratetable {

// Screen row of the first option of each category; option k of category c
// stands on row ltl[c] + k.
extern const std::int16_t ltl[8];

// The table command of the main menu: shows the table and runs its menu until ".: END".
void akinri();
// Draws the table screen.
void kinri_prt();
// Edits the options of one category (1-5) in place on the table screen.
void briupd();

// Reads the rate table file into the table; a missing file is reported, the table kept.
void dskin();
// Writes the table to the rate table file ("2: 金利表更新"); a failed write is reported.
void kinri_dskout();

}  // namespace ratetable
