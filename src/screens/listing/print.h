// SPDX-License-Identifier: GPL-2.0-or-later
// The printed listings: the current loan's yearly or monthly table sent through the kanji channel.
#pragma once
#include <cstdint>

namespace listing {

void lprt();                  // "P: 印書" of the listing screen
void lhdrprt();               // loan header and the yearly headings
void llprt(std::int16_t a);   // the row of year a
void lmhdrprt();              // loan header, a blank line and the monthly heading
void lmprt();                 // expands year ns and sends its month, bonus and total rows
void lm1prt(std::int16_t k);  // the row of month k
void lm2prt(std::int16_t k);  // the row of bonus instalment k
void lm3prt();                // the total row of year ns

}  // namespace listing
