// SPDX-License-Identifier: GPL-2.0-or-later
// The search's query made of a buyer's choices: the need and income, the age, the grids, the
// candidates and their rates today, the rate paths; a query out, or a refusal with its code and the
// line loan-schedule says it with.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/rate_model.h"
#include "optimise/optimise.h"
#include "plan/band_model.h"
#include "plan/lender_table.h"
#include "plan/rate_history.h"
#include "platform/result.h"
#include "session/sale.h"

namespace optimise {

// The bounds of a grid of whole numbers.
struct GridBounds {
  int lo = 0, hi = 0;
};
inline constexpr GridBounds kTermGrid{1, 35}, kBonusGrid{0, 50}, kFixedGrid{0, 100}, kPrepayGrid{1, 35};

// A grid: items separated by commas, each N, A-B or A-B/STEP ("20-35", "0,10,20,30", "0-100/10"),
// within the bounds, in rising order without repeats. A refusal (`name` the option it is given to)
// is coded "not_accepted", or "out_of_range" for a range from a higher number to a lower.
platform::Result<std::vector<int>> read_grid(std::string_view name, const std::string& value, GridBounds bounds);

// What the band draws its paths from: the model, and today's base rate (the history's last month).
struct BandTables {
  engine::RateModel model;
  engine::RateE6 today = 0;
};
platform::Result<BandTables> band_tables_of(const plan::BandModelTable& table, const plan::RateHistory& history);
// The same read from files (empty: the installed ones).
platform::Result<BandTables> read_band_tables(const std::string& model, const std::string& history);

// What the buyer chose, as loan-schedule --optimise's options give it. The tables are read when the
// query needs them, so that a refusal comes in the order the options are checked.
struct Choices {
  int64_t need_yen = 0;
  int64_t income_yen = 0;  // the household's
  int64_t savings_yen = 0;
  int64_t risk_e4 = 100'000;
  int top = 5;
  int jobs = 0;  // 0: the machine's cores
  Objective objective = Objective::mean;
  engine::VariableRules rules;             // its scenario is not taken
  std::optional<int64_t> burden_limit_e4;  // none: the rows' bands
  std::vector<int> terms = {20, 25, 30, 35}, bonus_shares = {0}, fixed_shares = {0};
  std::vector<int> prepay_years;                   // none: years 5 to 20 when there are savings
  std::string terms_text, fixed_text, years_text;  // the grids as given, for the refusals
  std::optional<int> age;                          // none: no term cut by the end age
  int end_age = 80;
  std::vector<std::string> candidates;  // LENDER[:PRODUCT][=PCT]; none: every confirmed row with a rate today
  session::SaleAsk sale;                // how a row sells a part: the plan's rules (its lender is the candidate's)
  std::function<platform::Result<plan::LenderTable>()> lenders;
  // The named scenarios' paths (may be empty: none), then the band's paths (band_tables empty: no band).
  std::function<platform::Result<std::vector<std::shared_ptr<const engine::PathScenario>>>(const plan::LenderTable&)>
      scenarios;
  std::function<platform::Result<BandTables>()> band_tables;
  int paths = 1000;
  uint64_t seed = 1;
  std::function<platform::Result<Query::Credit>()> credit;  // empty: no tax credit
};

// Why no query was made.
enum class Refused {
  none,
  input,                // a table, a candidate, a path or the tax credit refused
  age_leaves_no_term,   // the age leaves no year before the end age
  no_term_by_end_age,   // no term of the grid ends by the end age
  prepay_after_terms,   // no prepayment year falls within the longest term
  no_fixed_candidate,   // a fixed share, and no candidate sold fixed
  no_moving_candidate,  // a share left to a moving rate, and no candidate whose rate moves
};

struct Made {
  Query query;
  Refused refused = Refused::none;
  platform::Failure failure;  // the refusal as loan-schedule says it
  explicit operator bool() const { return refused == Refused::none; }
};

Made query_of(const Choices& c);

// The plan's loans put into the plan in memory (slot 1 the part whose rate moves, slot 2 the fixed
// one), as a .LON holds them, the prepayment left out.
void put_loans(const Query& q, const Plan& p);

}  // namespace optimise
