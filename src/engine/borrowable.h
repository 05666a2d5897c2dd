// SPDX-License-Identifier: GPL-2.0-or-later
// The borrowable amount: the largest loan whose level instalments keep within a share of the income.
#pragma once

#include <cstdint>

#include "engine/rounding.h"

namespace engine {

struct BorrowableQuery {
  int64_t income_yen = 0;                  // annual income
  int64_t ratio_e4 = 0;                    // burden limit in percent, times 10,000 (35 % = 350000)
  double rate = 0;                         // screening rate, percent a year
  int years = 0;                           // term
  int64_t bonus_share_e4 = 0;              // share of the loan on bonus instalments in percent, times 10,000
  int64_t debts_yen = 0;                   // other loans' annual repayments, inside the same limit
  Rounding rounding = Rounding::truncate;  // how the instalments become whole yen
};

// The burden limit of the public fixed-rate lenders' screening, times 10,000:
// 30 % for an income under 400 万, 35 % from 400 万.
int64_t standard_ratio_e4(int64_t income_yen);

// The lenders' usual age at which a loan must be repaid (完済時年齢).
inline constexpr int kDefaultEndAge = 80;

// The term cut so that a borrower of `age` has repaid by `end_age`: the
// smaller of years and end_age - age, 0 when that is not above 0.
int term_by_age(int years, int age, int end_age = kDefaultEndAge);

struct Borrowable {
  int64_t annual_limit = 0;       // income x ratio, truncated to the yen, less the debts (not below 0)
  double monthly_instalment = 0;  // level monthly instalment of the loan found
  double bonus_instalment = 0;    // level half-yearly bonus instalment of it
  int64_t amount_man = 0;         // the loan, in whole 万
};

// The largest loan L in whole 万 (0 when not even 1 万 fits) with
// 12 x monthly + 2 x bonus <= annual limit. The bonus part is the share of L
// truncated to the yen, the rest is the monthly part; each is repaid by level
// instalments over the years at the rate (monthly: rate / 1200 a month over
// 12 x years months; bonus: rate / 200 a half-year over 2 x years instalments),
// made whole yen as the schedules' instalments are (truncated unless the query rounds half up).
// Expects debts of 0 or more, income above 0 and at most 10^12 yen, ratio in (0, 100] %, rate in
// [0, 100) %, years 1-50 and a share of 0-100 %.
Borrowable borrowable(const BorrowableQuery& q);

}  // namespace engine
