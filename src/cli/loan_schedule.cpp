// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule: the arguments read by the option table, then the help, the borrowable row or the plans.
#include "cli/loan_schedule.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "cli/columns.h"
#include "cli/help.h"
#include "cli/optimise.h"
#include "cli/options.h"
#include "cli/plan_settings.h"
#include "cli/plans.h"
#include "engine/borrowable.h"
#include "platform/encoding.h"
#include "session/values.h"

namespace cli {

using namespace session;  // the value parsers, shared with the extended screens

namespace {

std::string borrowable_csv(Request o) {
  if (o.ratio_auto) {
    o.query.ratio_e4 = engine::standard_ratio_e4(o.query.income_yen);
    o.ratio_text = decimal_text(o.query.ratio_e4, 4);
  }
  if (o.has("--age")) o.query.years = engine::term_by_age(o.query.years, o.age, o.end_age);
  const BorrowableRow row{o, engine::borrowable(o.query)};
  return header_line(borrowable_columns(), o, "borrowable") + row_line(borrowable_columns(), o, row);
}

}  // namespace

int loan_schedule(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // --json is known before the arguments are read: a refusal of them is a document too.
  const bool json = std::find(args.begin(), args.end(), "--json") != args.end();
  std::vector<platform::Failure> errors;
  // The document's rows are gathered here and written once every row is in.
  std::ostringstream rows;
  const auto finish = [&](int status) {
    if (!json) return status;
    std::vector<JsonError> listed;
    for (const platform::Failure& f : errors) listed.push_back(json_error(f));
    out << json_document(rows.str(), listed, status) << std::flush;
    if (!out) {
      err << "loan-schedule: cannot write the schedule to standard output\n";
      return 2;
    }
    return status;
  };
  Request o;
  std::vector<plan::PlanSetting> settings;
  if (const Outcome failure = parse_with_plans(args, o, &settings)) {
    // One line whatever the arguments hold: control bytes left in a reason are escaped.
    err << "loan-schedule: " << platform::printable(failure->reason) << '\n';
    errors.push_back(described(*failure, o));
    return finish(2);
  }
  if (o.help) {
    // As every program's --help: a text that cannot be written is status 1.
    if (!(out << help_text() << std::flush)) {
      err << "loan-schedule: cannot write the output\n";
      return 1;
    }
    return 0;
  }
  if (!o.convert.empty()) {
    platform::Failure failure;
    if (convert_plan(o, settings, err, failure)) return finish(0);
    err << "loan-schedule: " << platform::printable(failure.reason) << '\n';
    errors.push_back(failure);
    return finish(2);
  }
  if (o.optimise) {
    const int status = run_optimise(o, json ? static_cast<std::ostream&>(rows) : out, err, &errors, settings);
    if (json) return finish(status);
    out.flush();
    if (!out) {
      err << "loan-schedule: cannot write the rows to standard output\n";
      return 2;
    }
    return status;
  }
  if (o.borrowable && o.has("--age") && engine::term_by_age(o.query.years, o.age, o.end_age) == 0) {
    const std::string why =
        "--age " + std::to_string(o.age) + " leaves no term before the end age " + std::to_string(o.end_age);
    err << "loan-schedule: " << why << '\n';
    errors.push_back({why, "out_of_range", "--age", {}, std::to_string(o.end_age)});
    return finish(2);
  }
  std::ostream& to = json ? static_cast<std::ostream&>(rows) : out;
  bool ok = true;
  if (o.borrowable) {
    to << borrowable_csv(o);
  } else {
    ok = run_plans(o, to, err, &errors);
  }
  if (json) return finish(ok ? 0 : 2);
  out.flush();
  // A CSV that could not be written is a failure with its message, not a silent status.
  if (!out) {
    err << "loan-schedule: cannot write the schedule to standard output\n";
    return 2;
  }
  return ok ? 0 : 2;
}

}  // namespace cli
