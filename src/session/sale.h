// SPDX-License-Identifier: GPL-2.0-or-later
// How a loan is sold: a slot's product, review rule and the like, from what was asked of it and then its
// lenders' row; a refusal names the slot as loan-schedule's --lender does.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/variable.h"
#include "plan/lender_table.h"
#include "platform/result.h"
#include "session/products.h"

namespace session {

// What is asked of a slot's sale, and the rules of the whole plan it falls back on.
struct SaleAsk {
  int slot = 0;                           // 0: slot 1 (the refusals name it)
  std::string lender;                     // NAME[:PRODUCT] as given; empty: no row
  std::optional<LoanProduct::Kind> kind;  // the product asked for; none: the row's
  int fixed_years = 0;
  std::optional<engine::Review> review;                        // the slot's own review rule
  bool variable = false;                                       // without a row or product: variable, else fixed
  bool review_all = false;                                     // the plan's rule holds for every slot, a row's too
  engine::Review review_rule = engine::Review::five_year_cap;  // the plan's rule
  engine::Unpaid unpaid = engine::Unpaid::at_end;              // the plan's rule for carried interest
  bool unpaid_given = false;                                   // and it was asked for (a row's own does not replace it)
  int start_month = 0;                                         // the first instalment's month; 0: none
  bool steps = false;                                          // a steps scenario moves the rate (a row's lag is taken)
  std::vector<engine::RateChange> changes;                     // the rate changes given
};

struct Sale {
  LoanProduct product;
  const plan::LenderProduct* row = nullptr;
  std::string assumed;  // what was taken for a figure the row leaves empty
};

// What the slot is sold as: its product, else its lender's row's product, else variable or fixed as
// asked; the review rule, the base months and lag of a half-year review (of another review, the lag a
// steps scenario's rises take), the rule for carried interest and the rate after a fixed period, from
// what was asked and then the row. A figure the slot needs and the row leaves empty is a refusal, but
// for carried interest and a steps scenario's lag (0 taken, and said).
platform::Result<Sale> sold_as(const SaleAsk& ask, const plan::LenderTable& lenders);

}  // namespace session
