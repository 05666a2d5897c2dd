// SPDX-License-Identifier: GPL-2.0-or-later
// What a loan-schedule command line asks for, as its options have set it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/optimise_ask.h"
#include "cli/scenarios.h"
#include "engine/borrowable.h"
#include "engine/borrowers.h"
#include "engine/calendar.h"
#include "engine/costs.h"
#include "engine/prepayment.h"
#include "engine/tax_credit.h"
#include "engine/variable.h"
#include "platform/result.h"
#include "session/plan_session.h"
#include "session/products.h"

namespace cli {

// What went wrong, as the line on standard error says it (after "loan-schedule: "):
// the failure every layer reports.
using Failure = platform::Failure;
using Outcome = platform::Outcome;  // nothing, or the failure

using FirstYear = session::FirstYear;

struct Request {
  std::vector<std::string> files;
  int slot = 0;                         // 1-5; 0 = every slot in use
  int monthly = 0;                      // year of the monthly table; 0 = yearly table
  session::FirstYearChoice first_year;  // --first-year: a graduated loan's first-year payment
  bool summary = false;
  int64_t income_yen = 0;  // --income; 0 = no burden ratio
  // --prepay, in the order given: the prepayment, the slot it names (SLOT:YEAR.MONTH=...; 0 for one that
  // names none, which goes to the plan's one slot or to --slot's) and its value as given, for messages.
  struct Prepay {
    engine::Prepayment prepayment;
    int slot = 0;
    std::string text;
  };
  std::vector<Prepay> prepay;
  bool variable = false;                       // --variable
  engine::VariableRules rules;                 // its rate changes and rise, review, unpaid interest; the rounding
  std::vector<std::string> rate_change_texts;  // as given, for messages
  int start_year = 0, start_month = 0;         // --start: the month of the first instalment; 0 = none

  // What --product, --review SLOT=RULE and --lender give one slot (choices[0] is slot 1's).
  struct SlotChoice {
    std::optional<session::LoanProduct::Kind> kind;  // --product
    int fixed_years = 0;
    std::optional<engine::Review> review;  // --review SLOT=RULE
    std::string lender;                    // --lender: NAME[:PRODUCT] as given
  };
  std::array<SlotChoice, 5> choices;
  bool review_all = false;   // --review RULE: every slot's rule, a lender row's too
  std::string lender_table;  // --lenders; empty: the installed table
  int flat35_points = 0;     // --flat35-points
  bool help = false;
  bool json = false;    // --json: one JSON document in place of the CSV (cli/columns.h)
  std::string convert;  // --convert OUT: the plan written there in the other form
  bool drop = false;    // --drop: what a .LON cannot hold is left out of it
  // The settings of the JSON plans taken as options: the option, and the plan's field that gave it.
  std::vector<std::pair<std::string, std::string>> plan_fields;
  bool borrowable = false;
  engine::BorrowableQuery query;
  bool ratio_auto = false;                         // --ratio auto: the ratio follows the income
  std::string income_text, ratio_text, rate_text;  // the borrowable row's first columns
  int age = 0;                                     // --age: the term is cut to end by end_age; 0 = none
  int end_age = engine::kDefaultEndAge;

  // The calendar, the tax credit, costs, refinancing and borrowers.
  bool tax_credit = false;
  engine::CreditQuery credit;  // entry_year 0: the start's year
  std::string credit_table;    // --credit-table; empty: the installed table
  struct Taxes {
    std::optional<int64_t> income_tax, taxable_income;
  };
  std::map<std::string, Taxes> taxes;            // --income-tax / --taxable-income by borrower ("" = the plan's)
  std::map<std::string, int64_t> total_incomes;  // --total-income by borrower ("" = the plan's), yen
  engine::CostOptions cost;
  std::optional<engine::YearMonth> refinance;
  std::string refinance_text;
  double new_rate = 0;
  int new_years = 0;  // 0: the months the old loan has left
  int64_t refinance_costs = 0;
  bool financed_costs = false;              // --financed-costs: the costs are borrowed with the new loan
  std::vector<engine::Borrower> borrowers;  // in the order first named
  std::vector<std::string_view> given;      // the names of the options given, in order

  // Rate scenarios and the band (cli/band.h).
  std::vector<ScenarioRequest> scenarios;  // --scenario, in the order given
  bool band = false;
  int paths = 1000;
  uint64_t seed = 1;                            // --seed: a fixed default, so that a run is reproducible
  std::vector<int> percentiles = {10, 50, 90};  // --percentiles, in rising order
  int64_t burden_limit_e4 = 0;                  // --burden-limit in 10^-4 %; 0: none
  std::string band_model, rate_history;         // --band-model, --rate-history; empty: the installed tables
  std::string_view scenario = {};               // the scenario column's field of the rows being written

  // The search for the cheapest plans (cli/optimise.h).
  bool optimise = false;
  OptimiseAsk ask;

  bool costs() const;  // whether any cost option was given
  // Whether a slot is given a product of its own (--product, --review SLOT=RULE, --lender):
  // summary rows then name each slot's product and review.
  bool products() const;
  // Whether the loans are repaid by their products as values (--variable or products()): rows
  // then carry each instalment's rate and the interest carried.
  bool rated() const { return variable || products(); }
  bool lent() const;  // whether a slot is lent on a row of the lenders' table (--lender)
  engine::YearMonth start() const { return {start_year, start_month}; }
  // The borrower of that name, added when new.
  engine::Borrower& borrower(const std::string& name);

  bool has(std::string_view name) const;
};

}  // namespace cli
