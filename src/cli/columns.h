// SPDX-License-Identifier: GPL-2.0-or-later
// The CSV of loan-schedule: each kind of row declares its columns once (the header name,
// when the column is shown, how its field is written), so header and rows cannot drift apart.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/request.h"
#include "engine/borrowable.h"
#include "engine/prepayment.h"
#include "engine/refinance.h"
#include "engine/tax_credit.h"
#include "engine/variable.h"

namespace cli {

// A column's field as --json writes it: a number (its CSV text, empty as null), a text (a
// JSON string; a field the CSV quotes is unquoted first), or a JSON value of one line as it is
// (empty as null; a column only --json shows).
enum class Cell { number, text, json };

template <class Row>
struct Column {
  std::string_view header;
  std::string (*field)(const Row&) = nullptr;
  bool (*shown)(const Request&) = nullptr;  // nullptr: always
  Cell cell = Cell::number;
};

// A row of the yearly table, or a month, bonus or year row of the monthly table.
struct ScheduleRow {
  std::string_view plan = {};      // the plan column's field
  std::string_view scenario = {};  // --scenario: the scenario column's field
  int slot = 0;                    // 1-5
  int year = 0;
  std::string_view part = {};  // month, bonus or year (the monthly table)
  int index = 0;               // within the year; 0 in the year row, whose field is empty
  int number = 0;              // counted from the loan's first instalment; 0 in the year row
  engine::Period figures = {};
  engine::RateE6 rate = 0;  // --variable, products: the rate in force at the row's last instalment
  double unpaid = 0;        // --variable, products: interest carried at the row's end
  int calendar = 0;         // --start: year x 12 + month - 1 of the row's last instalment
};

// What the cost options add to a summary row.
struct CostFigures {
  int64_t fees = 0, guarantee = 0, insurance = 0, total_cost = 0;
  std::string effective_rate;  // three decimals; empty when there is none
};

// A row of the summary: a slot, a borrower's slots, or the "all" row of a plan.
struct SummaryRow {
  std::string_view plan = {};
  std::string_view scenario = {};  // --scenario: the scenario column's field
  std::string slot = {};
  std::string method = {};
  double amount = 0;
  engine::LoanTotals now = {}, before = {};                             // with the prepayments and without them
  int64_t income_yen = 0;                                               // 0: no burden_pct in this row
  double last_instalment = 0, unpaid_settled = 0, highest_monthly = 0;  // --variable
  std::string product = {}, review = {};                                // as the slot is sold (products)
  std::string lender = {}, lender_status = {}, lender_checked = {}, lender_assumed = {};  // --lender's row
  int calendar_end = 0;  // --start: year x 12 + month - 1 of the last instalment
  std::string borrower = {};
  CostFigures cost = {};
  std::optional<int64_t> credit_total = {};
};

// A credit year of the tax credit, of the plan or of one borrower.
struct CreditRow {
  std::string_view plan = {};
  std::string borrower = {};
  engine::CreditYear year = {};
  const plan::CreditCap* row = nullptr;  // the table's row the credit took
  std::string_view scenario = {};        // --scenario: the scenario column's field
};

// A slot refinanced.
struct RefinanceRow {
  std::string_view plan = {};
  int slot = 0;
  engine::Refinance found = {};
};

struct BorrowableRow {
  const Request& request;
  engine::Borrowable found;
};

std::span<const Column<ScheduleRow>> yearly_columns();
std::span<const Column<ScheduleRow>> monthly_columns();
std::span<const Column<SummaryRow>> summary_columns();
std::span<const Column<BorrowableRow>> borrowable_columns();
std::span<const Column<CreditRow>> credit_columns();
std::span<const Column<RefinanceRow>> refinance_columns();

// A CSV field: quoted (with its quotes doubled) when it holds a comma, a quote or a line end.
std::string csv_field(const std::string& text);

// With --json, one row as a line of JSON: an object keyed by the headers of the columns shown.
// A number field that is no JSON number is written as a string, so the line is always JSON.
std::string json_row(std::span<const std::string_view> headers, std::span<const std::string> fields,
                     std::span<const Cell> cells);

// With --json a table's rows are lines of JSON after a line naming their family (the key of
// "tables" in the document, json_document); the document is made of them once every row is in.
std::string json_family_line(std::string_view family);

// An error of the document: what the tool prints on standard error, with what the failure says of it.
struct JsonError {
  std::string option, field, code, limit, message;
};
JsonError json_error(const platform::Failure& f);
// A failure with what it says of itself filled in: the option its message names first when it
// names none, and the JSON plan's field that gave that option's value.
platform::Failure described(platform::Failure f, const Request& o);

// The --json document: {"format":"loan-result","version":1,"status":S,"tables":{...},"errors":[...]},
// the tables from the lines of json_family_line and json_row (a family named twice gathers its rows).
std::string json_document(std::string_view lines, const std::vector<JsonError>& errors, int status);

// A row whose columns are known only as it is written (the band's percentiles): its CSV line
// appended to out, or with --json its JSON line, keyed by the CSV header line's names; the plan,
// scenario and slot columns are texts, the others numbers.
void append_line(std::string& out, const Request& o, std::string_view header, std::string_view line);

// The header line of the columns shown for the request; with --json, the line naming the family
// of its rows ("yearly", "summary", ...: docs/plan-json.md), "rows" when none is named.
template <class Row>
std::string header_line(std::span<const Column<Row>> columns, const Request& o, std::string_view family = "rows") {
  if (o.json) return json_family_line(family);
  std::string line;
  for (const Column<Row>& c : columns) {
    if (c.shown != nullptr && !c.shown(o)) continue;
    if (!line.empty()) line += ',';
    line += c.header;
  }
  return line + '\n';
}

// A row's line appended to out: the fields of the columns shown, in the header's order.
template <class Row>
void append_row(std::string& out, std::span<const Column<Row>> columns, const Request& o, const Row& row) {
  if (o.json) {
    std::vector<std::string_view> headers;
    std::vector<std::string> fields;
    std::vector<Cell> cells;
    for (const Column<Row>& c : columns) {
      if (c.shown != nullptr && !c.shown(o)) continue;
      headers.push_back(c.header);
      fields.push_back(c.field(row));
      cells.push_back(c.cell);
    }
    out += json_row(headers, fields, cells);
    return;
  }
  bool first = true;
  for (const Column<Row>& c : columns) {
    if (c.shown != nullptr && !c.shown(o)) continue;
    if (!first) out += ',';
    first = false;
    out += c.field(row);
  }
  out += '\n';
}

// The same as a line of its own.
template <class Row>
std::string row_line(std::span<const Column<Row>> columns, const Request& o, const Row& row) {
  std::string line;
  append_row(line, columns, o, row);
  return line;
}

}  // namespace cli
