// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule --optimise: the search's options read into a query, its plans as rows, the best one written.
#pragma once

#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "cli/columns.h"
#include "cli/request.h"
#include "optimise/optimise.h"
#include "plan/plan_json.h"

namespace cli {

// The takes of the option table.
Outcome take_need(std::string_view name, const std::string& value, Request& o);
Outcome take_savings(std::string_view name, const std::string& value, Request& o);
Outcome take_candidate(std::string_view name, const std::string& value, Request& o);
// A grid of whole numbers: items separated by commas, each N, A-B or A-B/STEP ("20-35", "0,10,20,30",
// "0-100/10"), within lo to hi, kept in rising order without repeats.
Outcome take_terms(std::string_view name, const std::string& value, Request& o);
Outcome take_bonus_shares(std::string_view name, const std::string& value, Request& o);
Outcome take_fixed_shares(std::string_view name, const std::string& value, Request& o);
Outcome take_prepay_years(std::string_view name, const std::string& value, Request& o);
Outcome take_objective(std::string_view name, const std::string& value, Request& o);

// Which options go with --optimise: its own, and those of the plans and of the borrowable amount
// it takes (the income and age, the scenarios and the band, the tax credit); each with what it needs.
Outcome optimise_combinations(const Request& o);

// The search the request asks for: its rows on out and 0; a refusal, a grid that leaves no plan
// (without --allow-none) or a best plan that cannot be written: one line on err naming why,
// nothing on out, 2. With --allow-none a grid that leaves no plan is one row whose binding says why, 0.
int run_optimise(const Request& o, std::ostream& out, std::ostream& err);
// The same, each refusal also put into errors (--json); `settings` (the JSON plan's taken and the
// command line's, as parse_with_plans gives them) go with a best plan written as a JSON plan.
int run_optimise(const Request& o, std::ostream& out, std::ostream& err, std::vector<platform::Failure>* errors,
                 const std::vector<plan::PlanSetting>& settings);

// Whether a JSON plan's setting of that option is one the search takes (its own, or one of the
// plans' and the borrowable amount's it takes); and whether the search stands in for an option
// another is used only with (--summary, --lender, ...).
bool optimise_takes(std::string_view option);
bool optimise_stands_for(std::string_view option);

// The query of a request (its tables read): nothing, or why not (the line err shows).
platform::Result<optimise::Query> optimise_query(const Request& o);

// A row of the search's table ("optimise"): a plan found and its rank; o.ask.splits shows the second part's columns.
struct OptimiseRow {
  int rank = 0;
  const optimise::Query* q = nullptr;
  const optimise::Ranked* plan = nullptr;
  const Request* o = nullptr;
  const std::string* nothing = nullptr;                      // optimise_none's row: why no plan meets the limits
  const std::vector<plan::PlanSetting>* settings = nullptr;  // --json: the run's, for the row's plan
};
std::span<const Column<OptimiseRow>> optimise_columns();

// The rows of a search, the header first, written by optimise_columns(); with --json each row also
// holds its plan as a JSON plan (best_plan_json with `settings`).
std::string optimise_csv(const Request& o, const optimise::Query& q, const optimise::Result& r,
                         const std::vector<plan::PlanSetting>* settings = nullptr);
// The header and one row whose binding is why no plan meets the limits, its other fields empty (--allow-none).
std::string optimise_none(const Request& o, const std::string& why);

// How --write-best writes the best plan: by default a JSON plan to a name ending in .json
// (write_best_json), else a .LON record when the plan fits it (write_best_lon); another writer
// takes their place with set_best_plan_writer (an empty one gives them back).
using BestPlanWriter = std::function<Outcome(const Request& o, const optimise::Query& q, const optimise::Ranked& best,
                                             const std::string& path)>;
Outcome write_best_lon(const Request& o, const optimise::Query& q, const optimise::Ranked& best,
                       const std::string& path);
// The best plan as a JSON plan: its loans as put_plan puts them, each lent on its candidate's row
// (loans[i].lender), its prepayment (prepayments: a plan of two parts prepays the part --slot
// names, the one lent at the higher rate today), and the run's settings but the loans' and the search's.
Outcome write_best_json(const Request& o, const optimise::Query& q, const optimise::Ranked& best,
                        const std::string& path, const std::vector<plan::PlanSetting>& settings);
// The JSON plan write_best_json writes of a plan found (any rank), as its text.
std::string best_plan_json(const optimise::Query& q, const optimise::Ranked& plan,
                           const std::vector<plan::PlanSetting>& settings);
void set_best_plan_writer(BestPlanWriter writer);

// The plan's loans put into the plan in memory (slot 1 the part whose rate moves, slot 2 the fixed
// one), as a .LON holds them; nothing, or why the record cannot hold the plan.
Outcome put_plan(const optimise::Query& q, const optimise::Plan& p);

}  // namespace cli
