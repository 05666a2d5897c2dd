// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule --optimise: its options, the query they make, the rows of the plans found, the best one written.
#include "cli/optimise.h"

#include <algorithm>
#include <array>
#include <span>
#include <thread>

#include "cli/band.h"
#include "cli/columns.h"
#include "cli/options.h"
#include "cli/plan_settings.h"
#include "cli/plans.h"
#include "engine/amount.h"
#include "engine/borrowable.h"
#include "engine/plan_summary.h"
#include "engine/rate_model.h"
#include "plan/plan.h"
#include "plan/plan_format.h"
#include "plan/plan_json.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "session/values.h"

namespace cli {

namespace {

using platform::message_field;
using session::Parsed;

constexpr int64_t kYenPerMan = 10'000;

Failure refused(std::string_view name, std::string_view takes, const std::string& value) {
  return Failure{std::string(name) + " takes " + std::string(takes) + ", not '" + message_field(value) + "'",
                 "not_accepted",
                 std::string(name),
                 {},
                 std::string(takes)};
}

// An amount of whole 万 above 0 (in 万 when it names no unit).
Outcome take_man(std::string_view name, const std::string& value, int64_t& out, bool zero) {
  const Parsed v = session::amount(value, session::Unit::man);
  const std::string takes =
      std::string("an amount in whole 万 ") + (zero ? "from 0" : "above 0") + " up to 1,000,000万";
  if (!v || v.value % kYenPerMan != 0 || v.value < (zero ? 0 : 1) || v.value > 10'000'000'000) {
    return refused(name, takes, value);
  }
  out = v.value;
  return std::nullopt;
}

Outcome take_grid(std::string_view name, const std::string& value, int lo, int hi, std::vector<int>& out,
                  std::string& text) {
  const std::string takes = "whole numbers " + std::to_string(lo) + " to " + std::to_string(hi) +
                            " as N, A-B or A-B/STEP separated by commas";
  std::vector<int> list;
  for (size_t start = 0; start <= value.size();) {
    const size_t comma = std::min(value.find(',', start), value.size());
    const std::string item = value.substr(start, comma - start);
    start = comma + 1;
    const size_t dash = item.find('-');
    const size_t slash = item.find('/');
    const auto number = [&](std::string_view s) -> std::optional<int> {
      const Parsed p = session::whole_number(s);
      if (!p || p.value < lo || p.value > hi) return std::nullopt;
      return static_cast<int>(p.value);
    };
    if (dash == std::string::npos) {
      if (slash != std::string::npos) return refused(name, takes, value);
      const std::optional<int> n = number(item);
      if (!n) return refused(name, takes, value);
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
      if (!s || s.value < 1 || s.value > hi) return refused(name, takes, value);
      step = static_cast<int>(s.value);
    }
    if (!a || !b) return refused(name, takes, value);
    if (*a > *b) {
      return Failure{std::string(name) + " " + message_field(value) + ": " + item + " is an empty range",
                     "out_of_range",
                     std::string(name),
                     {},
                     takes};
    }
    for (int n = *a; n <= *b; n += step) list.push_back(n);
  }
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  out = std::move(list);
  text = value;
  return std::nullopt;
}

// The income the burden is of: --income, or the borrowers' incomes together (収入合算).
int64_t household_income(const Request& o) {
  if (o.income_yen != 0) return o.income_yen;
  int64_t sum = 0;
  for (const engine::Borrower& b : o.borrowers) sum += b.income_yen;
  return sum;
}

// The options of the plans and of the borrowable amount the search takes, as inputs of its own.
constexpr std::string_view kTaken[] = {
    "--optimise",     "--rounding",   "--start",        "--income",     "--lenders",        "--scenario",
    "--rate-history", "--band",       "--paths",        "--seed",       "--burden-limit",   "--band-model",
    "--tax-credit",   "--entry",      "--house",        "--existing",   "--household",      "--confirmed",
    "--price",        "--floor-area", "--total-income", "--income-tax", "--taxable-income", "--credit-table",
    "--borrower",     "--age",        "--end-age",      "--json",
};

// Of the options another use gives a place to, those --optimise stands in for.
constexpr std::string_view kStandsFor[] = {"--variable", "--product", "--lender", "--summary", "--optimise"};

bool listed(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string percent_text(int64_t e6) { return session::decimal_text(e6, 6); }

std::string row_name(const plan::LenderProduct& row) { return row.lender + ":" + row.product; }

// A candidate of the request: the row, how it sells, its rate today.
platform::Result<optimise::Candidate> candidate_of(const Request& o, const plan::LenderTable& lenders,
                                                   const std::string& given) {
  const std::string option = "--candidate " + message_field(given);
  std::string which = given;
  std::optional<engine::RateE6> rate;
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
  platform::Result<session::LoanProduct> sold = lender_product(o, lenders, which);
  if (!sold) {
    // The row's refusal as --lender words it, under this option's name.
    std::string why = sold.reason();
    if (const size_t colon = why.find(": "); why.rfind("--lender ", 0) == 0 && colon != std::string::npos) {
      why = why.substr(colon + 2);
    }
    return Failure{option + ": " + why};
  }
  if (!rate && row.base_rate && row.discount_size && row.discount && row.discount->kind == plan::Discount::all) {
    rate = std::max<engine::RateE6>(*row.base_rate - *row.discount_size, 0);
  }
  if (!rate) {
    return Failure{option +
                   ": the row gives no rate today (a base rate less a discount for the whole term); give it as " +
                   message_field(which) + "=PCT"};
  }
  optimise::Candidate c;
  c.lender = row.lender;
  c.product = row.product;
  c.sold = *sold;
  c.rate = *rate;
  c.screening = row.screening_rate;
  c.burden = row.burden;
  c.fee_share = row.fee.share;
  c.fee_yen = row.fee.yen.value_or(0);
  return c;
}

// The rate paths: the named scenarios, then the band's (each path's moves over the longest term).
platform::Result<std::vector<std::shared_ptr<const engine::PathScenario>>> paths_of(const Request& o,
                                                                                    const plan::LenderTable& lenders,
                                                                                    int months) {
  std::vector<std::shared_ptr<const engine::PathScenario>> out;
  platform::Result<std::vector<Scenario>> named = resolve_scenarios(o, lenders);
  if (!named) return named.failure();
  for (const Scenario& s : *named) out.push_back(s.path);
  if (o.band) {
    const platform::Result<BandTables> band = band_tables(o);
    if (!band) return band.failure();
    for (int p = 0; p < o.paths; ++p) {
      auto path = std::make_shared<engine::PathScenario>();
      path->moves =
          engine::moves_of(engine::model_rate_path(band->model, band->today, o.seed, static_cast<uint32_t>(p), months));
      out.push_back(std::move(path));
    }
  }
  // Neither: today's rates (the flat scenario).
  if (out.empty()) out.push_back(std::make_shared<const engine::PathScenario>());
  return out;
}

// The tax credit's inputs of the plan's one borrower, as the credit rows take them.
platform::Result<optimise::Query::Credit> credit_of(const Request& o) {
  optimise::Query::Credit c;
  if (auto f = credit_table(o, c.table)) return *f;
  c.query = o.credit;
  if (c.query.entry_year == 0) c.query.entry_year = o.start_year;
  if (const auto t = o.taxes.find(""); t != o.taxes.end()) {
    c.query.income_tax = t->second.income_tax;
    c.query.taxable_income = t->second.taxable_income;
  }
  if (const auto t = o.total_incomes.find(""); t != o.total_incomes.end()) {
    c.query.total_income = t->second;
  } else {
    c.query.salary = household_income(o);
  }
  c.start = o.start();
  return c;
}

// What an empty grid after the end age says.
std::string age_text(const Request& o, int most) {
  return "--age " + std::to_string(o.age) + " leaves " + std::to_string(most) + " years before the end age " +
         std::to_string(o.end_age);
}

// The most any candidate lends on the income (the screening over the longest term, nothing on bonus
// instalments), and whose it is: for the message of a need above every lender's limit.
std::string most_lent(const optimise::Query& q) {
  int64_t best = -1;
  std::string whose;
  const int term = *std::max_element(q.terms.begin(), q.terms.end());
  for (const optimise::Candidate& c : q.candidates) {
    const std::optional<plan::PercentE6> share = optimise::band_share(c.burden, q.income_yen);
    if (!share) continue;
    engine::BorrowableQuery b;
    b.income_yen = q.income_yen;
    b.ratio_e4 = *share / 100;
    b.rate = static_cast<double>(c.screening.value_or(c.rate)) / 1e6;
    b.years = std::min(term, q.max_term);
    b.rounding = q.rules.rounding;
    const int64_t man = engine::borrowable(b).amount_man;
    if (man > best) {
      best = man;
      whose = c.lender + ":" + c.product + " over " + std::to_string(b.years) + " years, screening at " +
              percent_text(c.screening.value_or(c.rate)) + " %, burden " + percent_text(*share) + " %";
    }
  }
  if (best < 0) return "";
  return "at most " + std::to_string(best) + "万 (" + whose + ")";
}

// The writer set_best_plan_writer gave; none: by the file's name, a JSON plan or a .LON.
BestPlanWriter& writer() {
  static BestPlanWriter w;
  return w;
}

const optimise::Candidate* part_candidate(const OptimiseRow& r, int k) {
  const int c = r.plan->plan.parts[k].candidate;
  return c < 0 ? nullptr : &r.q->candidates[static_cast<size_t>(c)];
}

// The candidate of column `k` (0, or 1 for the second part): with one part a row, the plan's one part.
const optimise::Candidate* column_candidate(const OptimiseRow& r, int k) {
  if (r.o->ask.splits) return part_candidate(r, k);
  if (k != 0) return nullptr;
  const optimise::Candidate* c = part_candidate(r, 0);
  return c != nullptr ? c : part_candidate(r, 1);
}

std::string candidate_field(const OptimiseRow& r, int k) {
  const optimise::Candidate* c = column_candidate(r, k);
  return c == nullptr ? std::string() : csv_field(c->lender);
}
std::string product_field(const OptimiseRow& r, int k) {
  const optimise::Candidate* c = column_candidate(r, k);
  return c == nullptr ? std::string() : csv_field(c->product);
}

std::string share_text(int64_t count, int64_t paths) {
  return session::decimal_text((2 * count * 100'000 + paths) / (2 * paths), 5);
}

bool splits(const Request& o) { return o.ask.splits; }

using Row = Column<OptimiseRow>;
constexpr std::array<Row, 16> kColumns = {{
    {"rank", [](const OptimiseRow& r) { return std::to_string(r.rank); }},
    {"candidate", [](const OptimiseRow& r) { return candidate_field(r, 0); }, nullptr, Cell::text},
    {"product", [](const OptimiseRow& r) { return product_field(r, 0); }, nullptr, Cell::text},
    {"candidate_2", [](const OptimiseRow& r) { return candidate_field(r, 1); }, splits, Cell::text},
    {"product_2", [](const OptimiseRow& r) { return product_field(r, 1); }, splits, Cell::text},
    {"term", [](const OptimiseRow& r) { return std::to_string(r.plan->plan.term); }},
    {"bonus_share", [](const OptimiseRow& r) { return std::to_string(r.plan->plan.bonus_share); }},
    {"fixed_share", [](const OptimiseRow& r) { return std::to_string(r.plan->plan.fixed_share); }},
    {"prepay_year",
     [](const OptimiseRow& r) {
       return r.plan->plan.prepay_year == 0 ? std::string() : std::to_string(r.plan->plan.prepay_year);
     }},
    {"prepay_amount",
     [](const OptimiseRow& r) {
       return r.plan->plan.prepay_year == 0 ? std::string() : std::to_string(r.plan->plan.prepay_yen);
     }},
    {"total_mean", [](const OptimiseRow& r) { return std::to_string(r.plan->figures.total_mean); }},
    {"total_p90", [](const OptimiseRow& r) { return std::to_string(r.plan->figures.total_p90); }},
    {"peak_burden_p90",
     [](const OptimiseRow& r) { return engine::burden_pct(r.plan->figures.peak_year_p90, r.q->income_yen); }},
    {"share_over_limit",
     [](const OptimiseRow& r) {
       const optimise::Figures& f = r.plan->figures;
       return f.limit_e4 == 0 ? std::string() : share_text(f.over_limit, f.paths);
     }},
    {"tax_credit_total",
     [](const OptimiseRow& r) {
       return r.plan->figures.credit ? std::to_string(*r.plan->figures.credit) : std::string();
     }},
    {"binding", [](const OptimiseRow& r) { return csv_field(r.plan->binding); }, nullptr, Cell::text},
}};

}  // namespace

bool optimise_takes(std::string_view option) {
  if (listed(kTaken, option)) return true;
  const std::span<const Option> all = options();
  return std::any_of(all.begin(), all.end(),
                     [&](const Option& opt) { return opt.name == option && opt.section == Section::optimise; });
}

bool optimise_stands_for(std::string_view option) { return listed(kStandsFor, option); }

Outcome take_need(std::string_view name, const std::string& value, Request& o) {
  return take_man(name, value, o.ask.need_yen, false);
}

Outcome take_savings(std::string_view name, const std::string& value, Request& o) {
  return take_man(name, value, o.ask.savings_yen, true);
}

Outcome take_candidate(std::string_view name, const std::string& value, Request& o) {
  if (value.empty()) return refused(name, "LENDER[:PRODUCT][=PCT]", value);
  if (std::find(o.ask.candidates.begin(), o.ask.candidates.end(), value) != o.ask.candidates.end()) {
    return Failure{std::string(name) + " " + message_field(value) + " is given twice"};
  }
  o.ask.candidates.push_back(value);
  return std::nullopt;
}

Outcome take_terms(std::string_view name, const std::string& value, Request& o) {
  return take_grid(name, value, 1, 35, o.ask.terms, o.ask.terms_text);
}
Outcome take_bonus_shares(std::string_view name, const std::string& value, Request& o) {
  return take_grid(name, value, 0, 50, o.ask.bonus_shares, o.ask.bonus_text);
}
Outcome take_fixed_shares(std::string_view name, const std::string& value, Request& o) {
  return take_grid(name, value, 0, 100, o.ask.fixed_shares, o.ask.fixed_text);
}
Outcome take_prepay_years(std::string_view name, const std::string& value, Request& o) {
  return take_grid(name, value, 1, 35, o.ask.prepay_years, o.ask.years_text);
}

Outcome take_objective(std::string_view name, const std::string& value, Request& o) {
  if (value != "mean" && value != "p90") return refused(name, "mean or p90", value);
  o.ask.p90 = value == "p90";
  return std::nullopt;
}

Outcome optimise_combinations(const Request& o) {
  for (const Option& opt : options()) {
    if (!o.has(opt.name) || opt.section == Section::optimise) continue;
    if (std::find(std::begin(kTaken), std::end(kTaken), opt.name) == std::end(kTaken)) {
      return Failure{std::string(opt.name) + " cannot be used with --optimise"};
    }
  }
  // A JSON plan gives the search its settings (the command line's winning); its loans are not searched.
  if (o.files.size() > 1) {
    return Failure{"--optimise takes the settings of one JSON plan, not " + std::to_string(o.files.size()) +
                   " plan files"};
  }
  for (const std::string& path : o.files) {
    const std::string file = message_field(path);
    std::string text;
    if (const platform::ReadResult r = platform::read_file(path, text, platform::kTextFileBound); !r) {
      return Failure{"--optimise reads no plan file but a JSON plan's settings, and '" + file + "' cannot be read (" +
                     r.why + ")"};
    }
    if (!plan::is_json_plan(text)) {
      return Failure{"--optimise reads no plan file but a JSON plan's settings, and '" + file + "' is no JSON plan"};
    }
    if (platform::Result<std::string> lon = lon_text_of(text); !lon) {
      Failure f = lon.failure();
      f.reason = file + ": " + f.reason;
      return f;
    }
  }
  for (const Option& opt : options()) {
    if (!o.has(opt.name)) continue;
    const auto list = [](std::string_view names) {
      std::vector<std::string_view> out;
      while (!names.empty()) {
        const size_t space = std::min(names.find(' '), names.size());
        if (space != 0) out.push_back(names.substr(0, space));
        names.remove_prefix(std::min(space + 1, names.size()));
      }
      return out;
    };
    const std::vector<std::string_view> any = list(opt.only_with);
    const bool stands_for = std::any_of(any.begin(), any.end(), [](std::string_view n) {
      return std::find(std::begin(kStandsFor), std::end(kStandsFor), n) != std::end(kStandsFor);
    });
    if (!any.empty() && !stands_for &&
        std::none_of(any.begin(), any.end(), [&](std::string_view n) { return o.has(n); })) {
      std::string names;
      for (size_t n = 0; n < any.size(); ++n) names += (n == 0 ? "" : " or ") + std::string(any[n]);
      return Failure{std::string(opt.name) + " is used only with " + names};
    }
    for (const std::string_view needed : list(opt.needs)) {
      if (needed != "--income" && !o.has(needed))
        return Failure{std::string(opt.name) + " needs " + std::string(needed)};
    }
  }
  if (!o.has("--need")) return Failure{"--optimise needs --need (the amount to borrow, in 万)"};
  if (household_income(o) == 0) return Failure{"--optimise needs --income (or the borrowers' incomes)"};
  if (o.has("--prepay-years") && !o.has("--savings")) return Failure{"--prepay-years needs --savings"};
  if (o.tax_credit && !o.borrowers.empty()) {
    return Failure{"--tax-credit with --optimise takes one borrower's credit: give --income, not --borrower"};
  }
  return std::nullopt;
}

platform::Result<optimise::Query> optimise_query(const Request& o) {
  optimise::Query q;
  q.need_yen = o.ask.need_yen;
  q.income_yen = household_income(o);
  q.savings_yen = o.ask.savings_yen;
  q.risk_e4 = o.ask.risk_e4;
  q.top = o.ask.top;
  q.jobs = o.ask.jobs != 0 ? o.ask.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  q.objective = o.ask.p90 ? optimise::Objective::p90 : optimise::Objective::mean;
  q.rules = o.rules;
  q.rules.scenario = nullptr;
  if (o.burden_limit_e4 != 0) q.burden_limit_e4 = o.burden_limit_e4;
  q.terms = o.ask.terms;
  q.bonus_shares = o.ask.bonus_shares;
  q.fixed_shares = o.ask.fixed_shares;
  q.prepay_years = o.ask.prepay_years;
  if (q.prepay_years.empty() && q.savings_yen != 0) {
    for (int y = 5; y <= 20; ++y) q.prepay_years.push_back(y);
  }
  q.max_term = 35;
  if (o.has("--age")) {
    q.max_term = engine::term_by_age(35, o.age, o.end_age);
    if (q.max_term == 0) {
      return Failure{"--age " + std::to_string(o.age) + " leaves no term before the end age " +
                     std::to_string(o.end_age)};
    }
  }
  const auto ends = std::remove_if(q.terms.begin(), q.terms.end(), [&](int t) { return t > q.max_term; });
  if (ends == q.terms.begin()) {
    return Failure{"--terms " + message_field(o.ask.terms_text.empty() ? "20,25,30,35" : o.ask.terms_text) +
                   ": no term ends by the end age (" + age_text(o, q.max_term) + ")"};
  }
  q.terms.erase(ends, q.terms.end());
  if (!q.prepay_years.empty() &&
      std::none_of(q.prepay_years.begin(), q.prepay_years.end(), [&](int y) { return y <= q.terms.back(); })) {
    return Failure{"--prepay-years " + message_field(o.ask.years_text) + ": no year falls within the longest term (" +
                   std::to_string(q.terms.back()) + " years)"};
  }

  plan::LenderTable lenders;
  if (auto f = lender_table(o, lenders)) return *f;
  std::vector<std::string> asked = o.ask.candidates;
  std::vector<std::string> skipped;
  if (asked.empty()) {
    // Every confirmed row that gives its rate today; those that do not are named if none does.
    for (const plan::LenderProduct& row : lenders.rows) {
      if (row.status != "confirmed") continue;
      platform::Result<optimise::Candidate> c = candidate_of(o, lenders, row_name(row));
      if (c) {
        q.candidates.push_back(std::move(*c));
      } else {
        skipped.push_back(row_name(row));
      }
    }
    if (q.candidates.empty()) {
      std::string names;
      for (const std::string& s : skipped) names += (names.empty() ? "" : ", ") + s;
      return Failure{"--optimise: no confirmed row of the lenders' table gives its rate today (" + names +
                     "); name the candidates with --candidate LENDER[:PRODUCT]=PCT"};
    }
  } else {
    for (const std::string& given : asked) {
      platform::Result<optimise::Candidate> c = candidate_of(o, lenders, given);
      if (!c) return Failure{c.reason()};
      q.candidates.push_back(std::move(*c));
    }
  }
  const bool any_fixed = std::any_of(q.candidates.begin(), q.candidates.end(), [](const auto& c) { return c.fixed(); });
  const bool any_moving =
      std::any_of(q.candidates.begin(), q.candidates.end(), [](const auto& c) { return !c.fixed(); });
  for (const int s : q.fixed_shares) {
    const std::string shares = "--fixed-shares " + message_field(o.ask.fixed_text.empty() ? "0" : o.ask.fixed_text);
    if (s > 0 && !any_fixed)
      return Failure{shares + ": a share of " + std::to_string(s) + " needs a candidate sold fixed"};
    if (s < 100 && !any_moving) {
      return Failure{shares + ": a share of " + std::to_string(s) +
                     " leaves a part for a candidate whose rate is not fixed, and none is given"};
    }
  }

  platform::Result<std::vector<std::shared_ptr<const engine::PathScenario>>> paths =
      paths_of(o, lenders, q.terms.back() * 12);
  if (!paths) return paths.failure();
  q.paths = std::move(*paths);
  if (o.tax_credit) {
    platform::Result<optimise::Query::Credit> c = credit_of(o);
    if (!c) return c.failure();
    q.credit = std::move(*c);
    // A refusal that holds for every plan (no row of the table for the entry year and home) is bad input.
    const std::vector<optimise::Plan> plans = optimise::grid_plans(q);
    if (!plans.empty()) {
      std::vector<engine::CreditLoan> loans;
      for (const optimise::Part& part : plans.front().parts) {
        if (part.candidate >= 0)
          loans.emplace_back(engine::repay(optimise::part_terms(q, plans.front(), part), {}), plans.front().term);
      }
      const engine::CreditResult r = engine::tax_credit(q.credit->query, q.credit->table, q.credit->start, loans);
      if (!r.error.empty() && r.refusal != engine::CreditRefusal::short_term)
        return Failure{"--tax-credit: " + r.error};
    }
  }
  return q;
}

std::span<const Column<OptimiseRow>> optimise_columns() { return kColumns; }

std::string optimise_csv(const Request& o, const optimise::Query& q, const optimise::Result& r) {
  const std::span<const Row> columns(kColumns);
  std::string csv = header_line(columns, o, "optimise");
  for (size_t n = 0; n < r.plans.size(); ++n) {
    append_row(csv, columns, o, OptimiseRow{static_cast<int>(n + 1), &q, &r.plans[n], &o});
  }
  return csv;
}

std::string optimise_none(const Request& o, const std::string& why) {
  // Every field empty but the binding constraint's.
  std::array<Row, kColumns.size()> columns = kColumns;
  for (Row& c : columns) {
    c.field = c.header == "binding" ? +[](const OptimiseRow& r) { return csv_field(*r.nothing); }
                                    : +[](const OptimiseRow&) { return std::string(); };
  }
  const std::span<const Row> shown(columns);
  OptimiseRow row;
  row.o = &o;
  row.nothing = &why;
  std::string csv = header_line(shown, o, "optimise");
  append_row(csv, shown, o, row);
  return csv;
}

namespace {

// The plan's loans put into the plan in memory, slot 1 the part whose rate moves, slot 2 the fixed one.
void put_loans(const optimise::Query& q, const optimise::Plan& p) {
  plan::reset();
  int16_t slot = 0;
  for (const optimise::Part& part : p.parts) {
    if (part.candidate < 0) continue;
    const optimise::Candidate& c = q.candidates[static_cast<size_t>(part.candidate)];
    plan::iexist[slot] = 1;
    plan::nam[slot] = static_cast<int16_t>(c.lender == "【フラット35】" ? 1 : 4);
    plan::rentm[slot] = static_cast<double>((part.amount_yen - part.bonus_yen) / kYenPerMan);
    plan::rentb[slot] = static_cast<double>(part.bonus_yen / kYenPerMan);
    plan::rentl[slot] = plan::rentm[slot] + plan::rentb[slot];
    plan::kterm[slot] = static_cast<int16_t>(p.term);
    plan::mthod1[slot] = 1;
    plan::mthod2[slot] = 1;
    plan::ktrm[0][slot] = static_cast<int16_t>(p.term);
    plan::ritu[0][slot] = static_cast<double>(c.rate) / 1e6;
    ++slot;
  }
}

bool json_name(std::string path) {
  std::transform(path.begin(), path.end(), path.begin(),
                 [](unsigned char ch) { return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch); });
  return path.size() >= 5 && path.compare(path.size() - 5, 5, ".json") == 0;
}

Outcome written(const std::string& path, const std::string& contents) {
  if (platform::replace_file(path, contents) != platform::WriteResult::ok) {
    return Failure{"--write-best " + message_field(path) + ": cannot be written", "unwritable", "--write-best"};
  }
  return std::nullopt;
}

}  // namespace

Outcome put_plan(const optimise::Query& q, const optimise::Plan& p) {
  if (p.prepay_year != 0) {
    return Failure{"the plan prepays in year " + std::to_string(p.prepay_year) +
                       ", which a .LON record does not hold (the JSON plan does)",
                   "not_held",
                   {},
                   {},
                   "prepayments"};
  }
  put_loans(q, p);
  return std::nullopt;
}

Outcome write_best_lon(const Request&, const optimise::Query& q, const optimise::Ranked& best,
                       const std::string& path) {
  if (auto f = put_plan(q, best.plan)) {
    f->reason = "--write-best " + message_field(path) + ": " + f->reason;
    f->option = "--write-best";
    return f;
  }
  return written(path, plan::write_plan());
}

Outcome write_best_json(const Request&, const optimise::Query& q, const optimise::Ranked& best, const std::string& path,
                        const std::vector<plan::PlanSetting>& settings) {
  put_loans(q, best.plan);
  std::vector<plan::PlanSetting> all;
  int slot = 0;
  for (const optimise::Part& part : best.plan.parts) {
    if (part.candidate < 0) continue;
    const optimise::Candidate& c = q.candidates[static_cast<size_t>(part.candidate)];
    all.push_back({"loans[" + std::to_string(slot) + "].lender", "--lender",
                   std::to_string(slot + 1) + "=" + c.lender + ":" + c.product, true});
    ++slot;
  }
  if (best.plan.prepay_year != 0) {
    all.push_back({"prepayments[0]", "--prepay",
                   std::to_string(best.plan.prepay_year) + ".1=" + std::to_string(best.plan.prepay_yen), true});
  }
  // The run's settings go with the plan; the loans' and the prepayments are the plan's own, the search's are not the
  // plan's.
  for (const plan::PlanSetting& s : settings) {
    if (s.field.rfind("loans[", 0) == 0 || s.field.rfind("optimise.", 0) == 0 || s.option == "--prepay") continue;
    all.push_back(s);
  }
  return written(path, plan::write_plan_json(all));
}

void set_best_plan_writer(BestPlanWriter w) { writer() = std::move(w); }

int run_optimise(const Request& o, std::ostream& out, std::ostream& err) {
  return run_optimise(o, out, err, nullptr, {});
}

int run_optimise(const Request& given, std::ostream& out, std::ostream& err, std::vector<platform::Failure>* errors,
                 const std::vector<plan::PlanSetting>& settings) {
  Request o = given;
  // Every refusal is the line on err, and with --json an entry of the document's errors too.
  const auto refuse = [&](const Failure& f) {
    err << "loan-schedule: " << platform::printable(f.reason) << '\n';
    if (errors != nullptr) errors->push_back(described(f, o));
    return 2;
  };
  platform::Result<optimise::Query> q = optimise_query(o);
  if (!q) return refuse(q.failure());
  o.ask.splits = std::any_of(q->fixed_shares.begin(), q->fixed_shares.end(), [](int s) { return s > 0 && s < 100; });
  const optimise::Result r = optimise::search(*q);
  if (r.plans.empty()) {
    std::string why = r.nothing;
    if (why.rfind("no plan passes the lenders' screening", 0) == 0) {
      const std::string most = most_lent(*q);
      why = "--need " + std::to_string(q->need_yen / kYenPerMan) + "万: " + why +
            (most.empty() ? "" : "; on this income a candidate lends " + most);
    }
    if (o.ask.allow_none) {
      // Asked for: the table's one row says what left no plan.
      out << optimise_none(o, why);
      return 0;
    }
    return refuse(Failure{why, "no_plan"});
  }
  if (!o.ask.write_best.empty()) {
    const std::string& path = o.ask.write_best;
    const Outcome f = writer()          ? writer()(o, *q, r.plans.front(), path)
                      : json_name(path) ? write_best_json(o, *q, r.plans.front(), path, settings)
                                        : write_best_lon(o, *q, r.plans.front(), path);
    if (f) return refuse(*f);  // status 2, as every refusal: the tool's statuses are 0 and 2
  }
  out << optimise_csv(o, *q, r);
  return 0;
}

}  // namespace cli
