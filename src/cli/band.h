// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule's rate scenarios resolved against the history, and the band: the percentiles of many
// paths of the base rate through a plan's variable-rate loans.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/request.h"
#include "engine/band.h"
#include "engine/rate_model.h"
#include "engine/scenarios.h"
#include "engine/variable.h"
#include "plan/lender_table.h"

namespace cli {

// The takes of the option table: --scenario (each text once), --seed (0 to 2^64 - 1) and
// --percentiles (whole numbers 0 to 100, each once, kept in rising order).
Outcome take_scenario(std::string_view name, const std::string& value, Request& o);
Outcome take_seed(std::string_view name, const std::string& value, Request& o);
Outcome take_percentiles(std::string_view name, const std::string& value, Request& o);

// A scenario as its rows take it: the scenario column's field and how it moves every loan's path.
struct Scenario {
  std::string field;
  std::shared_ptr<const engine::PathScenario> path;
};

// Whether a scenario reads the lenders' table: a screening rate not given.
bool reads_lenders(const Request& o);

// The request's scenarios resolved, in the order given: the history read when one needs it
// (--rate-history, or the installed one), the first rise placed by --start, the policy rate's
// ceiling set against its last month in the history, the screening rate when none is given the
// slot's lender's, or else the highest of the lenders' table. A failure names the scenario and
// says why.
platform::Result<std::vector<Scenario>> resolve_scenarios(const Request& o, const plan::LenderTable& lenders);

// What the band reads before any plan: the model (--band-model, or the installed table) and
// today's base rate (the history's last month).
struct BandTables {
  engine::RateModel model;
  engine::RateE6 today = 0;
};
platform::Result<BandTables> band_tables(const Request& o);

// The header line of the band's rows, or of its summary.
std::string band_header(const Request& o);

// The band of one plan, its loans shown repaid by the query's repay (with the model, today's rate,
// the seed and the paths of the request, the month year of --monthly and the credit of --tax-credit),
// appended to csv: a row per year, with --monthly a row per month of that year, or with --summary one
// row. `plan` is the plan column's field.
void band_rows(const Request& o, const engine::BandQuery& q, std::string_view plan, std::string& csv);

// What the band refuses of the options: --tax-credit without --summary (the credit is a figure of the
// whole term, net_of_credit_pNN).
Outcome band_combinations(const Request& o);

}  // namespace cli
