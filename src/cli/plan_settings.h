// SPDX-License-Identifier: GPL-2.0-or-later
// The settings of JSON plans joined to loan-schedule's arguments: each the option that says the same,
// read by the same parser; the command line wins, and a setting this run does not use is left out.
// And --convert, which writes a plan file in the other form.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/request.h"
#include "plan/plan_json.h"

namespace cli {

// The arguments read (read_arguments), the settings of the JSON plans among the files joined for
// the options the command line does not give, and the checks of which options go together. A
// setting is left out when the run has none of the options it is used only with, has one it
// cannot be used with, or needs a setting left out; the plan's --refinance is taken only with
// --tax-credit (the refinance's rows are the run's to ask for). A failure over a setting names its
// field. The settings are those of the
// first JSON plan; another that gives other settings is refused. A JSON plan that cannot be read is
// left to the run, which reports it with the other plans. `settings`, when given, gets the settings
// taken and those of the command line (with --convert: every one, used or not).
Outcome parse_with_plans(const std::vector<std::string>& args, Request& o,
                         std::vector<plan::PlanSetting>* settings = nullptr);

// --convert: the one plan file of the request written to o.convert in the other form. A .LON
// cannot hold a setting: they are named and nothing is written (unless --drop). False (with the
// reason in `failure`) when nothing was written.
bool convert_plan(const Request& o, const std::vector<plan::PlanSetting>& settings, std::ostream& err,
                  platform::Failure& failure);

// A plan file's text as the loader takes it: a JSON plan's loans as a .LON's text, a .LON as it is;
// a JSON plan that cannot be read is a failure naming its field ("loans[0].term: ...") or the
// line and column of its syntax.
platform::Result<std::string> lon_text_of(const std::string& text);

}  // namespace cli
