// SPDX-License-Identifier: GPL-2.0-or-later
// Loan months on the calendar: the month of the first instalment and the balance at a given month.
#pragma once

#include <cstdint>

#include "engine/prepayment.h"

namespace engine {

// A calendar month.
struct YearMonth {
  int year = 0;
  int month = 1;  // 1-12
};

// The loan month (1 = the first instalment, in `start`) of a calendar month;
// 0 or less for a month before the start.
int loan_month(YearMonth start, YearMonth at);

// Bonus instalment 1 of a loan year falls with its month 6, instalment 2 with month 12.
inline constexpr int kMonthsPerBonus = 6;

// The balance of both parts after the instalments of loan month n (0 = before
// the first: the principal; after the term: what is left, 0).
double balance_after(const LoanSchedule& s, int n);
// The balance of both parts before the instalments of loan month n (n >= 1).
double balance_before(const LoanSchedule& s, int n);
// What the loan pays in loan month n: the monthly instalment, the bonus
// instalment that falls with it and any prepayment made with them.
double paid_in(const LoanSchedule& s, int n);
// The last loan month in which anything is paid (0 when nothing is).
int last_paying_month(const LoanSchedule& s);

}  // namespace engine
