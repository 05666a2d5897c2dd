// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule: the arguments read by the option table, then the help, the borrowable row or the plans.
#include "cli/loan_schedule.h"

#include <optional>

#include "cli/columns.h"
#include "cli/help.h"
#include "cli/optimise.h"
#include "cli/options.h"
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
  return header_line(borrowable_columns(), o) + row_line(borrowable_columns(), o, row);
}

}  // namespace

int loan_schedule(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Request o;
  if (const Outcome failure = parse(args, o)) {
    // One line whatever the arguments hold: control bytes left in a reason are escaped.
    err << "loan-schedule: " << platform::printable(failure->reason) << '\n';
    return 2;
  }
  if (o.help) {
    // As every program's --help: a text that cannot be written is status 1.
    if (!(out << help_text() << std::flush)) {
      err << "loan-schedule: cannot write the output\n";
      return 1;
    }
    return 0;
  }
  if (o.borrowable && o.has("--age") && engine::term_by_age(o.query.years, o.age, o.end_age) == 0) {
    err << "loan-schedule: --age " << o.age << " leaves no term before the end age " << o.end_age << '\n';
    return 2;
  }
  if (o.optimise) {
    const int status = run_optimise(o, out, err);
    out.flush();
    if (!out) {
      err << "loan-schedule: cannot write the rows to standard output\n";
      return 2;
    }
    return status;
  }
  bool ok = true;
  if (o.borrowable) {
    out << borrowable_csv(o);
  } else {
    ok = run_plans(o, out, err);
  }
  out.flush();
  // A CSV that could not be written is a failure with its message, not a silent status.
  if (!out) {
    err << "loan-schedule: cannot write the schedule to standard output\n";
    return 2;
  }
  return ok ? 0 : 2;
}

}  // namespace cli
