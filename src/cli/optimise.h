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

// The search the request asks for: its rows on out and 0; a refusal or a grid that leaves no plan:
// one line on err naming the constraint, nothing on out, 2; a best plan that cannot be written, 1.
int run_optimise(const Request& o, std::ostream& out, std::ostream& err);

// The query of a request (its tables read): nothing, or why not (the line err shows).
platform::Result<optimise::Query> optimise_query(const Request& o);

// A row of the search's table ("optimise"): a plan found and its rank; o.ask.splits shows the second part's columns.
struct OptimiseRow {
  int rank = 0;
  const optimise::Query* q = nullptr;
  const optimise::Ranked* plan = nullptr;
  const Request* o = nullptr;
};
std::span<const Column<OptimiseRow>> optimise_columns();

// The rows of a search, the header first, written by optimise_columns().
std::string optimise_csv(const Request& o, const optimise::Query& q, const optimise::Result& r);

// How --write-best writes the best plan: a .LON record when the plan fits it. The JSON plan's
// writer takes its place with set_best_plan_writer.
using BestPlanWriter = std::function<Outcome(const Request& o, const optimise::Query& q, const optimise::Ranked& best,
                                             const std::string& path)>;
Outcome write_best_lon(const Request& o, const optimise::Query& q, const optimise::Ranked& best,
                       const std::string& path);
void set_best_plan_writer(BestPlanWriter writer);

// The plan's loans put into the plan in memory (slot 1 the part whose rate moves, slot 2 the fixed
// one), as a .LON holds them; nothing, or why the record cannot hold the plan.
Outcome put_plan(const optimise::Query& q, const optimise::Plan& p);

}  // namespace cli
