// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule --optimise: its options, the query they make, the rows of the plans found, the best one written.
#include "cli/optimise.h"

#include <algorithm>
#include <array>
#include <span>

#include "cli/band.h"
#include "cli/columns.h"
#include "cli/options.h"
#include "cli/plan_settings.h"
#include "cli/plans.h"
#include "engine/amount.h"
#include "engine/borrowable.h"
#include "engine/plan_summary.h"
#include "engine/rate_model.h"
#include "optimise/query.h"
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

Outcome take_grid(std::string_view name, const std::string& value, optimise::GridBounds bounds, std::vector<int>& out,
                  std::string& text) {
  platform::Result<std::vector<int>> grid = optimise::read_grid(name, value, bounds);
  if (!grid) return grid.failure();
  out = std::move(*grid);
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
bool json_only(const Request& o) { return o.json; }

// A JSON text on one line: its line ends and the indent after them taken out (a JSON string holds none).
std::string one_line(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') {
      out += text[i];
      continue;
    }
    while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
  }
  return out;
}

using Row = Column<OptimiseRow>;
constexpr std::array<Row, 17> kColumns = {{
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
    {"plan",
     [](const OptimiseRow& r) {
       static const std::vector<plan::PlanSetting> none;
       return r.plan == nullptr ? std::string()
                                : one_line(best_plan_json(*r.q, *r.plan, r.settings ? *r.settings : none));
     },
     json_only, Cell::json},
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
  return take_grid(name, value, optimise::kTermGrid, o.ask.terms, o.ask.terms_text);
}
Outcome take_bonus_shares(std::string_view name, const std::string& value, Request& o) {
  return take_grid(name, value, optimise::kBonusGrid, o.ask.bonus_shares, o.ask.bonus_text);
}
Outcome take_fixed_shares(std::string_view name, const std::string& value, Request& o) {
  return take_grid(name, value, optimise::kFixedGrid, o.ask.fixed_shares, o.ask.fixed_text);
}
Outcome take_prepay_years(std::string_view name, const std::string& value, Request& o) {
  return take_grid(name, value, optimise::kPrepayGrid, o.ask.prepay_years, o.ask.years_text);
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
  optimise::Choices c;
  c.need_yen = o.ask.need_yen;
  c.income_yen = household_income(o);
  c.savings_yen = o.ask.savings_yen;
  c.risk_e4 = o.ask.risk_e4;
  c.top = o.ask.top;
  c.jobs = o.ask.jobs;
  c.objective = o.ask.p90 ? optimise::Objective::p90 : optimise::Objective::mean;
  c.rules = o.rules;
  if (o.burden_limit_e4 != 0) c.burden_limit_e4 = o.burden_limit_e4;
  c.terms = o.ask.terms;
  c.bonus_shares = o.ask.bonus_shares;
  c.fixed_shares = o.ask.fixed_shares;
  c.prepay_years = o.ask.prepay_years;
  c.terms_text = o.ask.terms_text;
  c.fixed_text = o.ask.fixed_text;
  c.years_text = o.ask.years_text;
  if (o.has("--age")) c.age = o.age;
  c.end_age = o.end_age;
  c.candidates = o.ask.candidates;
  // A candidate is sold as --lender sells a slot, under the plan's own options.
  c.sale = sale_ask(o);
  c.lenders = [&o]() -> platform::Result<plan::LenderTable> {
    plan::LenderTable lenders;
    if (auto f = lender_table(o, lenders)) return *f;
    return lenders;
  };
  c.scenarios = [&o](const plan::LenderTable& lenders)
      -> platform::Result<std::vector<std::shared_ptr<const engine::PathScenario>>> {
    platform::Result<std::vector<Scenario>> named = resolve_scenarios(o, lenders);
    if (!named) return named.failure();
    std::vector<std::shared_ptr<const engine::PathScenario>> out;
    for (const Scenario& s : *named) out.push_back(s.path);
    return out;
  };
  if (o.band) {
    c.band_tables = [&o]() -> platform::Result<optimise::BandTables> {
      platform::Result<BandTables> band = band_tables(o);
      if (!band) return band.failure();
      return optimise::BandTables{band->model, band->today};
    };
  }
  c.paths = o.paths;
  c.seed = o.seed;
  if (o.tax_credit) c.credit = [&o] { return credit_of(o); };
  optimise::Made made = optimise::query_of(c);
  if (!made) return made.failure;
  return std::move(made.query);
}

std::span<const Column<OptimiseRow>> optimise_columns() { return kColumns; }

std::string optimise_csv(const Request& o, const optimise::Query& q, const optimise::Result& r,
                         const std::vector<plan::PlanSetting>* settings) {
  const std::span<const Row> columns(kColumns);
  std::string csv = header_line(columns, o, "optimise");
  for (size_t n = 0; n < r.plans.size(); ++n) {
    append_row(csv, columns, o, OptimiseRow{static_cast<int>(n + 1), &q, &r.plans[n], &o, nullptr, settings});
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
  optimise::put_loans(q, p);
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
  return written(path, best_plan_json(q, best, settings));
}

std::string best_plan_json(const optimise::Query& q, const optimise::Ranked& best,
                           const std::vector<plan::PlanSetting>& settings) {
  optimise::put_loans(q, best.plan);
  std::vector<plan::PlanSetting> all;
  int slot = 0;
  for (const optimise::Part& part : best.plan.parts) {
    if (part.candidate < 0) continue;
    const optimise::Candidate& c = q.candidates[static_cast<size_t>(part.candidate)];
    const std::string loan = "loans[" + std::to_string(slot) + "]";
    all.push_back({loan + ".lender", "--lender", std::to_string(slot + 1) + "=" + c.lender + ":" + c.product, true});
    // The prepayment on the loan it goes to, so that the plan runs whole.
    if (part.prepaid && best.plan.prepay_year != 0) {
      all.push_back({loan + ".prepayments[0]", "--prepay",
                     std::to_string(slot + 1) + ":" + std::to_string(best.plan.prepay_year) +
                         ".1=" + std::to_string(best.plan.prepay_yen),
                     true});
    }
    ++slot;
  }
  // The run's settings go with the plan; the loans' and the prepayments are the plan's own, the search's are not the
  // plan's.
  for (const plan::PlanSetting& s : settings) {
    if (s.field.rfind("loans[", 0) == 0 || s.field.rfind("optimise.", 0) == 0 || s.option == "--prepay") continue;
    all.push_back(s);
  }
  return plan::write_plan_json(all);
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
  out << optimise_csv(o, *q, r, &settings);
  return 0;
}

}  // namespace cli
