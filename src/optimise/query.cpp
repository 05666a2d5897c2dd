// SPDX-License-Identifier: GPL-2.0-or-later
// The search's query made of a buyer's choices, and a plan found put into the plan in memory.
#include "optimise/query.h"

#include <algorithm>
#include <thread>

#include "engine/borrowable.h"
#include "engine/scenarios.h"
#include "plan/plan.h"
#include "platform/encoding.h"
#include "session/values.h"

namespace optimise {

namespace {

using platform::Failure;
using platform::message_field;
using session::Parsed;

// Turns a buyer's choices into the query the search runs on, and writes the loans of a found plan
// into the plan in memory. query_of checks the choices in a fixed order and returns at the first
// refusal: age, terms and prepayment years come first, then the lenders' table, the candidates,
// the fixed shares, the rate paths and the tax credit. The tables arrive through callbacks held in
// the choices, so none is read before the cheaper checks have passed. candidate_of and paths_of
// return plain failures, which query_of wraps with a Refused code. put_loans stands apart: it
// takes a finished query and plan and overwrites the global plan arrays.
constexpr int64_t kYenPerMan = 10'000;

std::string row_name(const plan::LenderProduct& row) { return row.lender + ":" + row.product; }

// The query in the result stays at its defaults, so whatever query_of had filled in is dropped on
// a refusal.
Made refusal(Refused why, Failure f) {
  Made m;
  m.refused = why;
  m.failure = std::move(f);
  return m;
}

// A candidate: the row, how it sells, its rate today.
platform::Result<Candidate> candidate_of(const Choices& ch, const plan::LenderTable& lenders,
                                         const std::string& given) {
  const std::string option = "--candidate " + message_field(given);
  std::string which = given;
  std::optional<engine::RateE6> rate;
  // The last '=' splits the name from the rate: "A:B=1.25" gives the name "A:B" and the rate
  // 1'250'000, in millionths of a percent. A rate given here wins over the row's own.
  if (const size_t eq = given.rfind('='); eq != std::string::npos) {
    which = given.substr(0, eq);
    const Parsed r = session::decimal(std::string_view(given).substr(eq + 1), 6);
    if (!r || !session::kRateBounds.holds(r.value)) {
      return Failure{option + ": the rate takes a yearly percent from 0 to below 100 with up to 6 decimals"};
    }
    rate = r.value;
  }
  const plan::LenderFind found = plan::find_lender(lenders, which);
  if (found.row == nullptr) return Failure{option + ": " + found.error};
  const plan::LenderProduct& row = *found.row;
  // Each candidate starts from a copy of the shared sale rules. Kind and review are cleared so
  // that a value set in the choices does not carry over to this row.
  session::SaleAsk ask = ch.sale;
  ask.slot = 0;
  ask.lender = which;
  ask.kind.reset();
  ask.review.reset();
  platform::Result<session::Sale> sold = session::sold_as(ask, lenders);
  if (!sold) {
    // The row's refusal as --lender words it, under this option's name.
    std::string why = sold.reason();
    // "--lender X: reason" becomes "reason"; a text without that prefix is kept whole.
    if (const size_t colon = why.find(": "); why.rfind("--lender ", 0) == 0 && colon != std::string::npos) {
      why = why.substr(colon + 2);
    }
    return Failure{option + ": " + why};
  }
  // The row's own rate is used only if its discount holds for the whole term and both figures are
  // present. It stops at zero: a base of 2'400'000 less a discount of 2'500'000 gives 0, not a
  // negative rate.
  if (!rate && row.base_rate && row.discount_size && row.discount && row.discount->kind == plan::Discount::all) {
    rate = std::max<engine::RateE6>(*row.base_rate - *row.discount_size, 0);
  }
  if (!rate) {
    return Failure{option +
                       ": the row gives no rate today (a base rate less a discount for the whole term); give it as " +
                       message_field(which) + "=PCT",
                   "no_rate"};
  }
  Candidate c;
  c.lender = row.lender;
  c.product = row.product;
  c.sold = sold->product;
  c.rate = *rate;
  // May be empty; screening_fails then tests the part at today's rate instead.
  c.screening = row.screening_rate;
  c.burden = row.burden;
  c.fee_share = row.fee.share;
  c.fee_yen = row.fee.yen.value_or(0);
  return c;
}

// The rate paths: the named scenarios, then the band's (each path's moves over the longest term).
platform::Result<std::vector<std::shared_ptr<const engine::PathScenario>>> paths_of(const Choices& ch,
                                                                                    const plan::LenderTable& lenders,
                                                                                    int months) {
  std::vector<std::shared_ptr<const engine::PathScenario>> out;
  if (ch.scenarios) {
    platform::Result<std::vector<std::shared_ptr<const engine::PathScenario>>> named = ch.scenarios(lenders);
    if (!named) return named.failure();
    out = std::move(*named);
  }
  if (ch.band_tables) {
    const platform::Result<BandTables> band = ch.band_tables();
    if (!band) return band.failure();
    // The path's number goes in beside the seed and is the only argument that differs from one
    // path to the next.
    for (int p = 0; p < ch.paths; ++p) {
      auto path = std::make_shared<engine::PathScenario>();
      path->moves = engine::moves_of(
          engine::model_rate_path(band->model, band->today, ch.seed, static_cast<uint32_t>(p), months));
      out.push_back(std::move(path));
    }
  }
  // Neither: today's rates (the flat scenario).
  if (out.empty()) out.push_back(std::make_shared<const engine::PathScenario>());
  // The list is never empty here, and the search relies on that: combine divides by the number of
  // paths.
  return out;
}

}  // namespace

platform::Result<std::vector<int>> read_grid(std::string_view name, const std::string& value, GridBounds bounds) {
  const int lo = bounds.lo, hi = bounds.hi;
  const std::string takes = "whole numbers " + std::to_string(lo) + " to " + std::to_string(hi) +
                            " as N, A-B or A-B/STEP separated by commas";
  // Built once up front, as every malformed item is refused with the same text, whichever check it
  // fails.
  const Failure refused{std::string(name) + " takes " + takes + ", not '" + message_field(value) + "'",
                        "not_accepted",
                        std::string(name),
                        {},
                        takes};
  std::vector<int> list;
  // The <= lets a trailing comma through as one last empty item, which is then parsed like the
  // others instead of being ignored. Without a further comma, start becomes size + 1 and the loop
  // ends.
  for (size_t start = 0; start <= value.size();) {
    const size_t comma = std::min(value.find(',', start), value.size());
    const std::string item = value.substr(start, comma - start);
    start = comma + 1;
    const size_t dash = item.find('-');
    const size_t slash = item.find('/');
    // The bounds are checked before the cast, so the narrowing to int cannot lose anything.
    const auto number = [&](std::string_view s) -> std::optional<int> {
      const Parsed p = session::whole_number(s);
      if (!p || p.value < lo || p.value > hi) return std::nullopt;
      return static_cast<int>(p.value);
    };
    if (dash == std::string::npos) {
      // A step needs a range: "20/5" is refused.
      if (slash != std::string::npos) return refused;
      const std::optional<int> n = number(item);
      if (!n) return refused;
      list.push_back(*n);
      continue;
    }
    const std::optional<int> a = number(std::string_view(item).substr(0, dash));
    const std::string_view rest =
        std::string_view(item).substr(dash + 1, slash == std::string::npos ? std::string::npos : slash - dash - 1);
    const std::optional<int> b = number(rest);
    int step = 1;
    if (slash != std::string::npos) {
      const Parsed s = session::whole_number(std::string_view(item).substr(slash + 1));
      // A step of at least 1 keeps the loop below advancing, and one of at most hi keeps n + step
      // far from overflow.
      if (!s || s.value < 1 || s.value > hi) return refused;
      step = static_cast<int>(s.value);
    }
    if (!a || !b) return refused;
    if (*a > *b) {
      return Failure{std::string(name) + " " + message_field(value) + ": " + item + " is an empty range",
                     "out_of_range",
                     std::string(name),
                     {},
                     takes};
    }
    // The upper end is included only when a step lands on it: "20-35/10" gives 20 and 30.
    for (int n = *a; n <= *b; n += step) list.push_back(n);
  }
  // Items may overlap or come in any order: "30,20-30/5" ends as 20, 25, 30. The rising order
  // matters later, since query_of takes terms.back() as the longest term and the search stops
  // scanning terms at the first one not shorter.
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return list;
}

platform::Result<BandTables> band_tables_of(const plan::BandModelTable& table, const plan::RateHistory& history) {
  const std::optional<engine::LastMonth> today = engine::last_month(history, plan::RateSeries::base);
  if (!today) return Failure{"the rate history has no base rate"};
  return BandTables{engine::rate_model(table.model), today->rate};
}

platform::Result<BandTables> read_band_tables(const std::string& model, const std::string& history) {
  plan::BandModelLoad table = plan::load_band_model(model.empty() ? plan::installed_band_model() : model);
  // The model is checked before the history is loaded, so when both are bad the model's error is
  // the one reported.
  if (!table.error.empty()) return Failure{table.error};
  plan::RateHistoryLoad rates = plan::load_rate_history(history.empty() ? plan::installed_rate_history() : history);
  if (!rates.error.empty()) return Failure{rates.error};
  return band_tables_of(table.table, rates.history);
}

// Expects c.terms in rising order and c.lenders to be set, as it is called without a test; the
// other callbacks may be empty.
Made query_of(const Choices& c) {
  Made made;
  Query& q = made.query;
  q.need_yen = c.need_yen;
  q.income_yen = c.income_yen;
  q.savings_yen = c.savings_yen;
  q.risk_e4 = c.risk_e4;
  q.top = c.top;
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
  q.jobs = c.jobs != 0 ? c.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  q.objective = c.objective;
  q.rules = c.rules;
  // The search sets the scenario itself for each path, so one left in the choices must not come
  // along.
  q.rules.scenario = nullptr;
  q.burden_limit_e4 = c.burden_limit_e4;
  q.terms = c.terms;
  q.bonus_shares = c.bonus_shares;
  q.fixed_shares = c.fixed_shares;
  q.prepay_years = c.prepay_years;
  // Without savings the list stays empty, and grid_plans then makes plans with no prepayment.
  if (q.prepay_years.empty() && q.savings_yen != 0) {
    for (int y = 5; y <= 20; ++y) q.prepay_years.push_back(y);
  }
  q.max_term = 35;
  if (c.age) {
    q.max_term = engine::term_by_age(35, *c.age, c.end_age);
    if (q.max_term == 0) {
      return refusal(Refused::age_leaves_no_term,
                     Failure{"--age " + std::to_string(*c.age) + " leaves no term before the end age " +
                             std::to_string(c.end_age)});
    }
  }
  // remove_if keeps the order of the terms that fit and leaves the tail to be erased below. With a
  // longest term of 27, the terms 20, 25, 30, 35 become 20, 25. Nothing kept means a refusal,
  // which also covers an empty list.
  const auto ends = std::remove_if(q.terms.begin(), q.terms.end(), [&](int t) { return t > q.max_term; });
  if (ends == q.terms.begin()) {
    return refusal(
        Refused::no_term_by_end_age,
        Failure{"--terms " + message_field(c.terms_text.empty() ? "20,25,30,35" : c.terms_text) +
                ": no term ends by the end age (--age " + std::to_string(c.age.value_or(0)) + " leaves " +
                std::to_string(q.max_term) + " years before the end age " + std::to_string(c.end_age) + ")"});
  }
  q.terms.erase(ends, q.terms.end());
  // One year within the longest term is enough. With a longest term of 20, the years 15 and 25
  // pass and 25 alone is refused; grid_plans later skips each year that lies beyond a plan's own
  // term.
  if (!q.prepay_years.empty() &&
      std::none_of(q.prepay_years.begin(), q.prepay_years.end(), [&](int y) { return y <= q.terms.back(); })) {
    return refusal(Refused::prepay_after_terms,
                   Failure{"--prepay-years " + message_field(c.years_text) +
                           ": no year falls within the longest term (" + std::to_string(q.terms.back()) + " years)"});
  }

  platform::Result<plan::LenderTable> read = c.lenders();
  if (!read) return refusal(Refused::input, read.failure());
  const plan::LenderTable& lenders = *read;
  std::vector<std::string> skipped;
  if (c.candidates.empty()) {
    // Every confirmed row that gives its rate today; those that do not are named if none does.
    for (const plan::LenderProduct& row : lenders.rows) {
      // Rows with another status are passed over silently and do not appear among the skipped
      // names.
      if (row.status != "confirmed") continue;
      platform::Result<Candidate> one = candidate_of(c, lenders, row_name(row));
      if (one) {
        q.candidates.push_back(std::move(*one));
      } else {
        // Any failure skips the row, not just a missing rate, and its reason is dropped.
        skipped.push_back(row_name(row));
      }
    }
    if (q.candidates.empty()) {
      std::string names;
      for (const std::string& s : skipped) names += (names.empty() ? "" : ", ") + s;
      return refusal(Refused::input,
                     Failure{"--optimise: no confirmed row of the lenders' table gives its rate today (" + names +
                             "); name the candidates with --candidate LENDER[:PRODUCT]=PCT"});
    }
  } else {
    for (const std::string& given : c.candidates) {
      platform::Result<Candidate> one = candidate_of(c, lenders, given);
      // Unlike a row taken from the table, a candidate named by the buyer stops the whole query
      // when it fails.
      if (!one) return refusal(Refused::input, one.failure());
      q.candidates.push_back(std::move(*one));
    }
  }
  const bool any_fixed = std::any_of(q.candidates.begin(), q.candidates.end(), [](const auto& k) { return k.fixed(); });
  const bool any_moving =
      std::any_of(q.candidates.begin(), q.candidates.end(), [](const auto& k) { return !k.fixed(); });
  // grid_plans pairs moving candidates with fixed ones, so a share lacking either kind would yield
  // no plans without a word. Share 0 needs only a moving candidate, 100 only a fixed one, and 30
  // needs both.
  for (const int s : q.fixed_shares) {
    const std::string shares = "--fixed-shares " + message_field(c.fixed_text.empty() ? "0" : c.fixed_text);
    if (s > 0 && !any_fixed) {
      return refusal(Refused::no_fixed_candidate,
                     Failure{shares + ": a share of " + std::to_string(s) + " needs a candidate sold fixed"});
    }
    if (s < 100 && !any_moving) {
      return refusal(Refused::no_moving_candidate,
                     Failure{shares + ": a share of " + std::to_string(s) +
                             " leaves a part for a candidate whose rate is not fixed, and none is given"});
    }
  }

  // Paths are made once, long enough for the longest term left (35 years is 420 months), and
  // shared by all plans. This must follow the cut of the terms.
  platform::Result<std::vector<std::shared_ptr<const engine::PathScenario>>> paths =
      paths_of(c, lenders, q.terms.back() * 12);
  if (!paths) return refusal(Refused::input, paths.failure());
  q.paths = std::move(*paths);
  if (c.credit) {
    platform::Result<Query::Credit> credit = c.credit();
    if (!credit) return refusal(Refused::input, credit.failure());
    q.credit = std::move(*credit);
    // A refusal that holds for every plan (no row of the table for the entry year and home) is bad input.
    const std::vector<Plan> plans = grid_plans(q);
    if (!plans.empty()) {
      std::vector<engine::CreditLoan> loans;
      // The grid's first plan serves as a trial, its parts repaid at today's rates without a
      // prepayment. An unused part has a negative candidate and is skipped.
      for (const Part& part : plans.front().parts) {
        if (part.candidate >= 0)
          loans.emplace_back(engine::repay(part_terms(q, plans.front(), part), {}), plans.front().term);
      }
      const engine::CreditResult r = engine::tax_credit(q.credit->query, q.credit->table, q.credit->start, loans);
      // A short_term refusal hangs on the trial plan's term, so it is let through; credit_of later
      // counts a refused credit as 0 for that plan alone.
      if (!r.error.empty() && r.refusal != engine::CreditRefusal::short_term)
        return refusal(Refused::input, Failure{"--tax-credit: " + r.error});
    }
  }
  return made;
}

// Clears the plan in memory first, so whatever it held is lost.
void put_loans(const Query& q, const Plan& p) {
  plan::reset();
  int16_t slot = 0;
  for (const Part& part : p.parts) {
    // The slot moves on only for used parts, so loans are packed from index 0: a wholly fixed plan
    // has its single loan there.
    if (part.candidate < 0) continue;
    const Candidate& c = q.candidates[static_cast<size_t>(part.candidate)];
    plan::iexist[slot] = 1;
    plan::nam[slot] = static_cast<int16_t>(c.lender == "【フラット35】" ? 1 : 4);
    // The arrays hold 万, and the integer division drops any remainder below 10,000 yen. A part of
    // 35,000,000 yen with 7,000,000 on bonuses gives 2800 and 700, and their sum, 3500, as the
    // loan.
    plan::rentm[slot] = static_cast<double>((part.amount_yen - part.bonus_yen) / kYenPerMan);
    plan::rentb[slot] = static_cast<double>(part.bonus_yen / kYenPerMan);
    plan::rentl[slot] = plan::rentm[slot] + plan::rentb[slot];
    plan::kterm[slot] = static_cast<int16_t>(p.term);
    plan::mthod1[slot] = 1;
    plan::mthod2[slot] = 1;
    // One rate stage covers the whole term, at today's rate as a percent: 1'250'000 becomes 1.25.
    // The moves of the rate paths are not stored.
    plan::ktrm[0][slot] = static_cast<int16_t>(p.term);
    plan::ritu[0][slot] = static_cast<double>(c.rate) / 1e6;
    ++slot;
  }
}

}  // namespace optimise
