// SPDX-License-Identifier: GPL-2.0-or-later
// The lender table: the plan in five columns, its command menu and the step-by-step entry of one loan.
#pragma once
#include <cstdint>

namespace entry {

// The lender-table screen ("1: デ－タ入力"); returns on ".: END".
void adatain();

// Clears and frames the screen and writes the fixed texts of the table.
void hdr1();
// Writes the cells of every slot in use and the plan totals.
void hyoprt();

// Shows the command menu and waits for a command: 0 ".", 1-5 a slot, 6 "S",
// 7 "L", 8 "C", 9 "D". "H" makes a hard copy and the wait goes on.
void selct(std::int16_t* code);

// The field editors of the loan in slot plan::ni. Each sets plan::cancel to 0
// on entry and to 1 when the user backs out with ".".
void karinam();   // lender category, row 5
void karigak();   // loan amount, row 6
void karigak1();  // monthly part, row 7 (and the bonus part, row 8)
void hentrm();    // term, row 9
void henmet();    // method, row 10 (runs stepa when the step options apply)
void stepa();     // step option, row 11

// The whole entry of the loan of slot i, steps 1-9, with its back-steps.
void enter_loan(std::int16_t i);

}  // namespace entry
