// SPDX-License-Identifier: GPL-2.0-or-later
// The mortgage tax credit (住宅ローン控除): year-end balances capped, 0.7 % of them, income tax then resident tax.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/calendar.h"
#include "engine/prepayment.h"
#include "plan/tax_credit_table.h"

namespace engine {

// The shortest term the credit takes: a loan repaid over fewer years gets none.
inline constexpr int kCreditMinimumTerm = 10;
// The resident tax takes what the income tax leaves, at most the smaller of 5 % of the
// taxable income and this.
inline constexpr int64_t kResidentTaxLimit = 97'500;

struct CreditQuery {
  int entry_year = 0;  // 入居年
  plan::House house = plan::House::other;
  bool existing = false;
  plan::Household household = plan::Household::other;
  std::optional<plan::DateNumber> confirmed;  // the day the building was confirmed (建築確認), when known
  std::optional<int64_t> price_yen;           // 取得対価; none = no cap by the price
  std::optional<int64_t> income_tax;          // 所得税 of each credit year
  std::optional<int64_t> taxable_income;      // 課税総所得金額等, for the resident tax's limit
  int64_t share_e4 = 1'000'000;               // the borrower's share of the balance and the price, percent x 10,000
};

// The loans whose balances the credit takes, each with its term in years.
struct CreditLoan {
  LoanSchedule schedule;
  int term = 0;
};

struct CreditYear {
  int year = 0;
  int64_t year_end_balance = 0;  // after the December instalment, the share taken
  int64_t cap = 0;               // 借入限度額 in yen
  int64_t base = 0;              // the balance capped by the price and by the cap
  int64_t credit = 0;            // 0.7 % of the base, cut to whole 100 yen
  // With the tax inputs: what the income tax and the next year's resident tax take, and what is lost.
  std::optional<int64_t> income_tax_used, resident_tax_used, unused;
};

// Why a credit cannot be worked out: a term under 10 years, an entry year
// before the loans were drawn, no row of the table for the entry year and home.
enum class CreditRefusal { none, short_term, before_loan, no_row };

struct CreditResult {
  std::vector<CreditYear> years;
  int64_t total = 0;                     // the credits (or, with the tax inputs, what the taxes took)
  const plan::CreditCap* row = nullptr;  // the table's row used
  std::string error;                     // why there is no credit to work out
  CreditRefusal refusal = CreditRefusal::none;
};

// The row of the table for the query: the one whose entry years, house, home
// and household match; a row with confirmed_by wins when the confirmation
// date is known and not after it. Nothing when no row matches.
const plan::CreditCap* credit_row(const CreditQuery& q, const plan::CreditTable& table);

// The credit of one year from the year-end balance (the share already taken).
CreditYear credit_year(const CreditQuery& q, int year, int64_t balance, int64_t cap_man);

// The credit of each year from the entry year, over the row's years: the
// year-end balance of all the loans (the first instalment in `start`), each
// year's credit and, with the tax inputs, how it is used. error says why not:
// a year the table does not cover (naming the table), a term under 10 years,
// an entry year before the loans were drawn (the year before `start`).
CreditResult tax_credit(const CreditQuery& q, const plan::CreditTable& table, YearMonth start,
                        const std::vector<CreditLoan>& loans);

}  // namespace engine
