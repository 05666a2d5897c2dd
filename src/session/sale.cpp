// SPDX-License-Identifier: GPL-2.0-or-later
// How a loan is sold: a slot's product, review rule and the like, from what was asked of it and then its lenders' row.
#include "session/sale.h"

#include <algorithm>
#include <string_view>

#include "platform/encoding.h"

namespace session {

namespace {

engine::Review engine_review(plan::Review r) {
  switch (r) {
    case plan::Review::five_year:
      return engine::Review::five_year;
    case plan::Review::every:
      return engine::Review::every;
    case plan::Review::half_year:
      return engine::Review::half_year;
    case plan::Review::five_year_cap:
    case plan::Review::none:
      break;
  }
  return engine::Review::five_year_cap;
}

LoanProduct::Kind product_kind(plan::ProductKind k) {
  switch (k) {
    case plan::ProductKind::fixed:
      return LoanProduct::Kind::fixed;
    case plan::ProductKind::fixed_period:
      return LoanProduct::Kind::fixed_period;
    case plan::ProductKind::variable:
      break;
  }
  return LoanProduct::Kind::variable;
}

}  // namespace

// What a slot is sold as: its --product, else its lender's row's product, else variable under
// --variable and fixed otherwise; the review rule, the base months and lag of a half-year review (of
// another review, the lag a steps scenario's rises take), the rule for carried interest and the rate
// after a fixed period, from the options given and then the row. A figure the slot needs and the row
// leaves empty is an error, but for carried interest and a steps scenario's lag (0 taken, and said).
platform::Result<Sale> sold_as(const SaleAsk& c, const plan::LenderTable& lenders) {
  const size_t i = static_cast<size_t>(c.slot);
  Sale sold;
  const std::string given = "--lender " + std::to_string(i + 1) + "=" + platform::message_field(c.lender);
  if (!c.lender.empty()) {
    const plan::LenderFind found = plan::find_lender(lenders, c.lender);
    if (found.row == nullptr) return platform::Failure{given + ": " + found.error};
    sold.row = found.row;
  }
  const plan::LenderProduct* row = sold.row;
  LoanProduct& p = sold.product;
  if (row != nullptr) p.screening = row->screening_rate;
  // A figure the row leaves empty: "--lender 1=X: the row gives no FIELD (not known), which ... needs; give ...".
  const auto unknown = [&](std::string_view field, std::string_view needed_by, std::string_view give) {
    return platform::Failure{given + ": the row gives no " + std::string(field) + " (not known), which " +
                             std::string(needed_by) + " needs; " + std::string(give)};
  };
  if (c.kind) {
    p.kind = *c.kind;
    p.fixed_years = c.fixed_years;
  } else if (row != nullptr) {
    p.kind = product_kind(row->kind);
    p.fixed_years = row->fixed_years;
  } else {
    p.kind = c.variable ? LoanProduct::Kind::variable : LoanProduct::Kind::fixed;
  }
  const std::string slot_review = "--review " + std::to_string(i + 1) + "=RULE";
  if (c.review && p.kind == LoanProduct::Kind::fixed) {
    return platform::Failure{"--review " + std::to_string(i + 1) + "=" + std::string(session::review_name(*c.review)) +
                             ": slot " + std::to_string(i + 1) + " is sold fixed, which has no review"};
  }
  if (p.kind != LoanProduct::Kind::fixed) {
    if (c.review) {
      p.review = *c.review;
    } else if (c.review_all || row == nullptr) {
      p.review = c.review_rule;
    } else if (!row->review) {
      return unknown("review rule", "a rate that is not fixed", "give " + slot_review);
    } else if (*row->review == plan::Review::none) {
      return platform::Failure{given + ": the row's rate is fixed (review none); give " + slot_review +
                               " for another product"};
    } else {
      p.review = engine_review(*row->review);
    }
  }
  if (p.kind != LoanProduct::Kind::fixed && p.review == engine::Review::half_year) {
    // Without the start's month, or without a row, the base dates are every sixth month from the first.
    p.base_months = {1, 7};
    if (row != nullptr) {
      if (!row->lag_months) return unknown("lag_months", "a half-year review", "give another --review");
      p.lag_months = *row->lag_months;
      if (c.start_month != 0) {
        if (row->base_dates.empty()) return unknown("base_dates", "a half-year review", "give another --review");
        p.base_months.clear();
        for (const int date : row->base_dates) p.base_months.push_back((date / 100 - c.start_month + 12) % 12 + 1);
      }
    }
  } else if (p.kind != LoanProduct::Kind::fixed && row != nullptr) {
    // The rate follows the policy rate's rises of a steps scenario its lag later.
    p.lag_months = row->lag_months.value_or(0);
  }
  const bool carries = p.kind != LoanProduct::Kind::fixed &&
                       (p.review == engine::Review::five_year_cap || p.review == engine::Review::five_year);
  p.unpaid = c.unpaid;
  if (row != nullptr && !c.unpaid_given) {
    if (row->unpaid) {
      p.unpaid = *row->unpaid == plan::Unpaid::first ? engine::Unpaid::first : engine::Unpaid::at_end;
    } else if (carries) {
      sold.assumed = "unpaid=end";
    }
  }
  const bool steps = c.steps;
  if (steps && row != nullptr && p.kind != LoanProduct::Kind::fixed && p.review != engine::Review::half_year &&
      !row->lag_months) {
    sold.assumed += (sold.assumed.empty() ? "" : " ") + std::string("lag=0");
  }
  if (row != nullptr && row->discount && p.kind != LoanProduct::Kind::fixed) {
    const plan::Discount& d = *row->discount;
    if (d.kind == plan::Discount::after && p.kind == LoanProduct::Kind::fixed_period) {
      if (!row->base_rate) return unknown("base_rate", "the rate after its fixed period", "give --product without it");
      if (!row->discount_size) {
        return unknown("discount_size", "the rate after its fixed period", "give --product without it");
      }
      p.after_period = std::max<engine::RateE6>(*row->base_rate - *row->discount_size, 0);
    } else if (d.kind == plan::Discount::initial) {
      const bool given_after = std::any_of(c.changes.begin(), c.changes.end(), [&](const engine::RateChange& x) {
        return x.year == d.years + 1 && x.month == 1;
      });
      if (!given_after) {
        return platform::Failure{given + ": the row's discount holds the first " + std::to_string(d.years) +
                                 " years (initial:" + std::to_string(d.years) +
                                 ") and the rate after them is not known; give it with --rate-change " +
                                 std::to_string(d.years + 1) + ".1=PCT"};
      }
    }
  }
  return sold;
}

}  // namespace session
