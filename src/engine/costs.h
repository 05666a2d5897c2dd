// SPDX-License-Identifier: GPL-2.0-or-later
// What a loan costs: its fee, guarantee and insurance, the total paid and the effective annual rate (実質年率).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/prepayment.h"

namespace engine {

// A fee (事務手数料) of each loan: a share of its amount, or a fixed sum.
struct Fee {
  int64_t share_e4 = 0;  // percent x 10,000 (2.2 % is 22000)
  int64_t yen = 0;       // a fixed sum, when share_e4 is 0
};

struct CostOptions {
  Fee fee;
  int64_t guarantee_yen = 0;     // a lump-sum guarantee fee (保証料) of each loan
  int64_t guarantee_add_e6 = 0;  // or a guarantee charged on the rate, millionths of a percent (+0.2 is 200000)
  int64_t insurance_add_e6 = 0;  // life-insurance add-ons (団信) on the rate, millionths of a percent
  bool financed = false;         // the lump sums are borrowed with the loan
};

// The fee of a loan of `loan_yen`: the share truncated to the yen, or the sum.
int64_t fee_yen(const Fee& fee, int64_t loan_yen);

// A yearly rate plus an add-on, as the double a plan file holding the sum's
// decimal text gives (1.5 + 0.2 is the double of "1.7").
double add_rate(double percent, int64_t add_e6);

// Money paid and received by month: received at the start, then monthly[n]
// with month n + 1 and bonus[k] with half-year k + 1.
struct Flows {
  double received = 0;
  std::vector<double> monthly;
  std::vector<double> bonus;
};
void add(Flows& sum, const Flows& f);

// One loan's costs. The schedule is the loan as paid: the add-ons on every
// stage's rate and, when financed, the lump sums added to its monthly part (to
// the bonus part when it has no monthly part).
struct LoanCost {
  LoanSchedule schedule;
  int64_t amount = 0;      // the loan before any lump sum is added
  int64_t fees = 0;        // the fee
  int64_t guarantee = 0;   // the lump sum, or what the guarantee's add-on adds to the instalments
  int64_t insurance = 0;   // what the insurance add-on adds on top of that
  int64_t paid = 0;        // every instalment and prepayment
  int64_t total_cost = 0;  // paid, plus the lump sums paid up front (financed ones are in the instalments)
  Flows flows;             // received: the amount less the lump sums paid up front
};

// The costs of a loan with its prepayments. guarantee and insurance are
// differences of what is paid: with the add-ons less without them, taken in
// that order, so the interest of the plain loan, the guarantee and the
// insurance add up to the interest paid.
LoanCost loan_cost(const LoanTerms& loan, const std::vector<Prepayment>& prepayments, const CostOptions& o);

// The annual rate x (percent) at which the flows' instalments, discounted a
// month at x / 1200 and a half-year at x / 200 as the schedules charge them,
// are worth the money received; found by bisection to far below 0.001 %.
// Nothing when there is no such rate (nothing received, or nothing paid).
std::optional<double> effective_rate(const Flows& f);

// A rate to three decimals, halves away from zero ("1.234").
std::string rate_text3(double percent);

}  // namespace engine
