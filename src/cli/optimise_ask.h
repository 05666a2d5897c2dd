// SPDX-License-Identifier: GPL-2.0-or-later
// What a loan-schedule --optimise command line asks of the search, as its options have set it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

struct OptimiseAsk {
  int64_t need_yen = 0;                 // --need, whole 万
  int64_t savings_yen = 0;              // --savings; 0: no prepayment
  std::vector<std::string> candidates;  // --candidate LENDER[:PRODUCT][=PCT], as given; none: the confirmed rows
  std::vector<int> terms = {20, 25, 30, 35};
  std::vector<int> bonus_shares = {0};
  std::vector<int> fixed_shares = {0};
  std::vector<int> prepay_years;  // none: the prepayment in year 5 to 20 when there are savings
  std::string terms_text, fixed_text, bonus_text, years_text;  // as given, for messages
  bool p90 = false;                                            // --objective p90
  int64_t risk_e4 = 100'000;                                   // --risk, 10^-4 %
  int top = 5;
  int jobs = 0;  // 0: the machine's cores
  std::string write_best;
  bool allow_none = false;  // --allow-none: a grid that leaves no plan is a row saying why, not a refusal
  bool splits = false;      // the rows name two parts (set when the grid can split a plan between lenders)
};

}  // namespace cli
