// SPDX-License-Identifier: GPL-2.0-or-later
// Loan months on the calendar: the month of the first instalment and the balance at a given month.
#include "engine/calendar.h"

#include <algorithm>

namespace engine {

namespace {

// The balance of one part before its period p (1-based) is what period p started from.
double part_before(const std::vector<Period>& part, int p) {
  if (part.empty()) return 0;
  if (p <= 1) {
    const Period& first = part.front();
    return first.balance + first.principal + first.prepaid;
  }
  if (p > static_cast<int>(part.size())) return part.back().balance;
  return part[static_cast<size_t>(p - 2)].balance;
}

}  // namespace

int loan_month(YearMonth start, YearMonth at) { return (at.year - start.year) * 12 + (at.month - start.month) + 1; }

double balance_after(const LoanSchedule& s, int n) {
  const int m = std::max(n, 0);
  return part_before(s.monthly, m + 1) + part_before(s.bonus, m / kMonthsPerBonus + 1);
}

double balance_before(const LoanSchedule& s, int n) { return balance_after(s, n - 1); }

double paid_in(const LoanSchedule& s, int n) {
  double paid = 0;
  if (n >= 1 && n <= static_cast<int>(s.monthly.size())) {
    const Period& p = s.monthly[static_cast<size_t>(n - 1)];
    paid += p.payment + p.prepaid;
  }
  const int b = n / kMonthsPerBonus;
  if (n >= 1 && n % kMonthsPerBonus == 0 && b <= static_cast<int>(s.bonus.size())) {
    const Period& p = s.bonus[static_cast<size_t>(b - 1)];
    paid += p.payment + p.prepaid;
  }
  return paid;
}

int last_paying_month(const LoanSchedule& s) {
  const int months = std::max(static_cast<int>(s.monthly.size()), static_cast<int>(s.bonus.size()) * kMonthsPerBonus);
  for (int n = months; n >= 1; --n) {
    if (paid_in(s, n) != 0) return n;
  }
  return 0;
}

}  // namespace engine
