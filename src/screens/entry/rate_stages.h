// SPDX-License-Identifier: GPL-2.0-or-later
// Rate-stage entry of one loan: the options of the rate table or typed rates.
#pragma once

namespace entry {

// The rate last typed at the "年利? " prompts; an empty answer there repeats it.
// Kept apart from the calculation's own working rates. reset() assigns the
// struct afresh; r1 is a reference into it.
struct RateEntry {
  double r1 = 0;
};

extern RateEntry rate_entry;

inline double& r1 = rate_entry.r1;

// Enters the rate stages of slot plan::ni: an option of the rate table for the
// slot's category, or typed rates ("A: その他"). On return plan::cancel is 1
// after ".: END" (stages unchanged), else 0 with ktrm and ritu of the slot set.
void nenri();

// Program-start state.
void reset();

}  // namespace entry
