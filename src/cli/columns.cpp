// SPDX-License-Identifier: GPL-2.0-or-later
// The columns of every kind of loan-schedule row.
#include "cli/columns.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "cli/options.h"
#include "engine/amount.h"
#include "engine/plan_summary.h"
#include "plan/csv.h"
#include "plan/json.h"
#include "session/values.h"

namespace cli {

using namespace session;  // the value parsers, shared with the extended screens

namespace {

std::string yen(double v) { return std::to_string(engine::int45(v)); }
std::string whole(int v) { return std::to_string(v); }
std::string blank_or(int v) { return v == 0 ? std::string() : whole(v); }

// YYYY-MM of a calendar month counted as year x 12 + month - 1.
std::string date(int calendar) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d", calendar / 12, calendar % 12 + 1);
  return text;
}

// When a column is shown.
bool several_plans(const Request& o) { return o.files.size() > 1; }
bool variable(const Request& o) { return o.rated(); }
bool with_products(const Request& o) { return o.products(); }
bool with_lenders(const Request& o) { return o.lent(); }
bool with_scenarios(const Request& o) { return !o.scenarios.empty(); }
bool dated(const Request& o) { return o.start_year != 0; }
bool prepaid(const Request& o) { return !o.prepay.empty(); }
bool with_income(const Request& o) {
  return o.income_yen != 0 || std::any_of(o.borrowers.begin(), o.borrowers.end(),
                                          [](const engine::Borrower& b) { return b.income_yen != 0; });
}
bool with_borrowers(const Request& o) { return !o.borrowers.empty(); }
bool with_costs(const Request& o) { return o.costs(); }
bool with_credit(const Request& o) { return o.tax_credit; }
bool with_credit_scenarios(const Request& o) { return o.tax_credit && with_scenarios(o); }
// The credit's rows show each year's 合計所得金額 when an income is given for it.
bool with_credit_income(const Request& o) { return !o.total_incomes.empty() || with_income(o); }
std::string yen_or_blank(const std::optional<int64_t>& v) { return v ? std::to_string(*v) : std::string(); }

using Schedule = Column<ScheduleRow>;

constexpr Schedule kPlan{"plan", [](const ScheduleRow& r) { return std::string(r.plan); }, several_plans, Cell::text};
constexpr Schedule kScenario{"scenario", [](const ScheduleRow& r) { return std::string(r.scenario); }, with_scenarios,
                             Cell::text};
constexpr Schedule kSlot{"slot", [](const ScheduleRow& r) { return whole(r.slot); }};
constexpr Schedule kYear{"year", [](const ScheduleRow& r) { return whole(r.year); }};
// The figures of every schedule row, after its place.
constexpr std::array<Schedule, 9> kFigures = {{
    {"payment", [](const ScheduleRow& r) { return yen(r.figures.payment); }},
    {"principal", [](const ScheduleRow& r) { return yen(r.figures.principal); }},
    {"interest", [](const ScheduleRow& r) { return yen(r.figures.interest); }},
    {"balance", [](const ScheduleRow& r) { return yen(r.figures.balance); }},
    {"cumulative_interest", [](const ScheduleRow& r) { return yen(r.figures.cumulative); }},
    {"prepaid", [](const ScheduleRow& r) { return yen(r.figures.prepaid); }, prepaid},
    {"rate", [](const ScheduleRow& r) { return decimal_text(r.rate, 6); }, variable},
    {"unpaid_interest", [](const ScheduleRow& r) { return yen(r.unpaid); }, variable},
    {"date", [](const ScheduleRow& r) { return date(r.calendar); }, dated, Cell::text},
}};

template <size_t N, size_t M>
constexpr std::array<Schedule, N + M> operator+(const std::array<Schedule, N>& a, const std::array<Schedule, M>& b) {
  std::array<Schedule, N + M> all{};
  std::copy(a.begin(), a.end(), all.begin());
  std::copy(b.begin(), b.end(), all.begin() + N);
  return all;
}

constexpr auto kYearly = std::array<Schedule, 4>{kPlan, kScenario, kSlot, kYear} + kFigures;

constexpr auto kMonthly =
    std::array<Schedule, 7>{
        kPlan,
        kScenario,
        kSlot,
        kYear,
        Schedule{"part", [](const ScheduleRow& r) { return std::string(r.part); }, nullptr, Cell::text},
        Schedule{"index", [](const ScheduleRow& r) { return blank_or(r.index); }},
        Schedule{"number", [](const ScheduleRow& r) { return blank_or(r.number); }}} +
    kFigures;

const Column<SummaryRow> kSummary[] = {
    {"plan", [](const SummaryRow& r) { return std::string(r.plan); }, nullptr, Cell::text},
    {"scenario", [](const SummaryRow& r) { return std::string(r.scenario); }, with_scenarios, Cell::text},
    {"slot", [](const SummaryRow& r) { return r.slot; }, nullptr, Cell::text},
    {"borrower", [](const SummaryRow& r) { return csv_field(r.borrower); }, with_borrowers, Cell::text},
    {"method", [](const SummaryRow& r) { return r.method; }, nullptr, Cell::text},
    {"amount", [](const SummaryRow& r) { return yen(r.amount); }},
    {"months", [](const SummaryRow& r) { return whole(r.now.months); }},
    {"first_monthly", [](const SummaryRow& r) { return yen(r.now.first_monthly); }},
    {"first_bonus", [](const SummaryRow& r) { return yen(r.now.first_bonus); }},
    {"first_year_total", [](const SummaryRow& r) { return yen(r.now.first_year_total); }},
    {"total_paid", [](const SummaryRow& r) { return yen(r.now.total_paid); }},
    {"total_interest", [](const SummaryRow& r) { return yen(r.now.total_interest); }},
    {"burden_pct",
     [](const SummaryRow& r) {
       return r.income_yen == 0 ? std::string()
                                : engine::burden_pct(engine::int45(r.now.first_year_total), r.income_yen);
     },
     with_income},
    {"interest_saved", [](const SummaryRow& r) { return yen(r.before.total_interest - r.now.total_interest); },
     prepaid},
    {"months_saved", [](const SummaryRow& r) { return whole(r.before.months - r.now.months); }, prepaid},
    {"last_instalment", [](const SummaryRow& r) { return yen(r.last_instalment); }, variable},
    {"unpaid_settled", [](const SummaryRow& r) { return yen(r.unpaid_settled); }, variable},
    {"highest_monthly", [](const SummaryRow& r) { return yen(r.highest_monthly); }, variable},
    {"product", [](const SummaryRow& r) { return r.product; }, with_products, Cell::text},
    {"review", [](const SummaryRow& r) { return r.review; }, with_products, Cell::text},
    {"lender", [](const SummaryRow& r) { return csv_field(r.lender); }, with_lenders, Cell::text},
    {"lender_status", [](const SummaryRow& r) { return r.lender_status; }, with_lenders, Cell::text},
    {"lender_checked", [](const SummaryRow& r) { return r.lender_checked; }, with_lenders, Cell::text},
    {"lender_assumed", [](const SummaryRow& r) { return r.lender_assumed; }, with_lenders, Cell::text},
    {"end", [](const SummaryRow& r) { return date(r.calendar_end); }, dated, Cell::text},
    {"fees", [](const SummaryRow& r) { return std::to_string(r.cost.fees); }, with_costs},
    {"guarantee", [](const SummaryRow& r) { return std::to_string(r.cost.guarantee); }, with_costs},
    {"insurance", [](const SummaryRow& r) { return std::to_string(r.cost.insurance); }, with_costs},
    {"total_cost", [](const SummaryRow& r) { return std::to_string(r.cost.total_cost); }, with_costs},
    {"effective_rate", [](const SummaryRow& r) { return r.cost.effective_rate; }, with_costs},
    {"tax_credit_total", [](const SummaryRow& r) { return yen_or_blank(r.credit_total); }, with_credit},
    // Each scenario's total paid less its credit, the figure the band gives as net_of_credit_pNN.
    {"net_of_credit",
     [](const SummaryRow& r) {
       return r.credit_total ? std::to_string(engine::int45(r.now.total_paid) - *r.credit_total) : std::string();
     },
     with_credit_scenarios},
};

const Column<CreditRow> kCredit[] = {
    {"plan", [](const CreditRow& r) { return std::string(r.plan); }, nullptr, Cell::text},
    {"scenario", [](const CreditRow& r) { return std::string(r.scenario); }, with_scenarios, Cell::text},
    {"borrower", [](const CreditRow& r) { return csv_field(r.borrower); }, with_borrowers, Cell::text},
    {"year", [](const CreditRow& r) { return whole(r.year.year); }},
    {"year_end_balance", [](const CreditRow& r) { return std::to_string(r.year.year_end_balance); }},
    {"cap", [](const CreditRow& r) { return std::to_string(r.year.cap); }},
    {"base", [](const CreditRow& r) { return std::to_string(r.year.base); }},
    {"credit", [](const CreditRow& r) { return std::to_string(r.year.credit); }},
    {"income_tax_used", [](const CreditRow& r) { return yen_or_blank(r.year.income_tax_used); }},
    {"resident_tax_used", [](const CreditRow& r) { return yen_or_blank(r.year.resident_tax_used); }},
    {"unused", [](const CreditRow& r) { return yen_or_blank(r.year.unused); }},
    {"total_income", [](const CreditRow& r) { return yen_or_blank(r.year.total_income); }, with_credit_income},
    {"status",
     [](const CreditRow& r) {
       return r.row == nullptr ? std::string() : r.row->status + (plan::as_proposed(*r.row) ? " (as proposed)" : "");
     },
     nullptr, Cell::text},
    {"reason", [](const CreditRow& r) { return csv_field(r.year.reason); }, nullptr, Cell::text},
};

const Column<RefinanceRow> kRefinance[] = {
    {"plan", [](const RefinanceRow& r) { return std::string(r.plan); }, nullptr, Cell::text},
    {"slot", [](const RefinanceRow& r) { return whole(r.slot); }},
    {"balance", [](const RefinanceRow& r) { return yen(r.found.balance); }},
    {"old_instalment", [](const RefinanceRow& r) { return yen(r.found.old_instalment); }},
    {"old_remaining", [](const RefinanceRow& r) { return yen(r.found.old_remaining); }},
    {"new_instalment", [](const RefinanceRow& r) { return yen(r.found.new_instalment); }},
    {"new_total", [](const RefinanceRow& r) { return yen(r.found.new_total); }},
    {"costs", [](const RefinanceRow& r) { return std::to_string(r.found.costs); }},
    {"saving", [](const RefinanceRow& r) { return yen(r.found.saving); }},
    {"break_even_month",
     [](const RefinanceRow& r) { return r.found.break_even_month ? whole(*r.found.break_even_month) : std::string(); }},
};

const Column<BorrowableRow> kBorrowable[] = {
    {"income", [](const BorrowableRow& r) { return r.request.income_text; }},
    {"ratio", [](const BorrowableRow& r) { return r.request.ratio_text; }},
    {"rate", [](const BorrowableRow& r) { return r.request.rate_text; }},
    {"years", [](const BorrowableRow& r) { return whole(r.request.query.years); }},
    {"annual_limit", [](const BorrowableRow& r) { return std::to_string(r.found.annual_limit); }},
    {"monthly_instalment", [](const BorrowableRow& r) { return yen(r.found.monthly_instalment); }},
    {"bonus_instalment", [](const BorrowableRow& r) { return yen(r.found.bonus_instalment); }},
    {"amount", [](const BorrowableRow& r) { return std::to_string(r.found.amount_man * 10000); }},
};

}  // namespace

std::span<const Column<ScheduleRow>> yearly_columns() { return kYearly; }
std::span<const Column<ScheduleRow>> monthly_columns() { return kMonthly; }
std::span<const Column<SummaryRow>> summary_columns() { return kSummary; }
std::span<const Column<BorrowableRow>> borrowable_columns() { return kBorrowable; }
std::span<const Column<CreditRow>> credit_columns() { return kCredit; }
std::span<const Column<RefinanceRow>> refinance_columns() { return kRefinance; }

namespace {

// A field as the CSV writes it, its quotes taken off.
std::string unquoted(const std::string& field) {
  if (field.size() < 2 || field.front() != '"' || field.back() != '"') return field;
  std::string text;
  for (size_t i = 1; i + 1 < field.size(); ++i) {
    text += field[i];
    if (field[i] == '"') ++i;  // a doubled quote
  }
  return text;
}

// Whether a field is a JSON number as it stands ("-12", "2.375"; not "012", "1.", "+1").
bool json_number(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  if (s[i] == '0' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) return false;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  }
  return i == s.size();
}

}  // namespace

std::string json_row(std::span<const std::string_view> headers, std::span<const std::string> fields,
                     std::span<const Cell> cells) {
  std::string line = "{";
  for (size_t i = 0; i < headers.size(); ++i) {
    if (i != 0) line += ',';
    line += plan::json_string(headers[i]) + ':';
    const std::string& f = fields[i];
    if (cells[i] != Cell::text && f.empty()) {
      line += "null";
    } else if (cells[i] == Cell::json) {
      line += f;
    } else if (cells[i] == Cell::number && json_number(f)) {
      line += f;
    } else {
      line += plan::json_string(unquoted(f));
    }
  }
  return line + "}\n";
}

void append_line(std::string& out, const Request& o, std::string_view header, std::string_view line) {
  if (!o.json) {
    out += line;
    return;
  }
  const auto strip = [](std::string_view l) {
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.remove_suffix(1);
    return l;
  };
  const std::optional<std::vector<std::string>> names = plan::csv_fields(strip(header));
  std::optional<std::vector<std::string>> fields = plan::csv_fields(strip(line));
  if (!names || !fields) return;
  std::vector<std::string_view> headers(names->begin(), names->end());
  std::vector<Cell> cells;
  for (const std::string& n : *names) {
    cells.push_back(n == "plan" || n == "scenario" || n == "slot" ? Cell::text : Cell::number);
  }
  // The fields as the CSV writes them: csv_fields took their quotes off, csv_field puts them back.
  for (std::string& f : *fields) f = csv_field(f);
  fields->resize(headers.size());
  out += json_row(headers, *fields, cells);
}

std::string json_family_line(std::string_view family) { return plan::json_string(family) + "\n"; }

JsonError json_error(const platform::Failure& f) {
  return {f.option, f.field, f.code.empty() ? std::string("refused") : f.code, f.limit, f.reason};
}

platform::Failure described(platform::Failure f, const Request& o) {
  if (f.option.empty()) {
    // The first "--name" of the message that is an option of the tool.
    for (size_t at = f.reason.find("--"); at != std::string::npos; at = f.reason.find("--", at + 2)) {
      if (at != 0 && f.reason[at - 1] != ' ') continue;
      const size_t end = f.reason.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-", at + 2);
      const std::string name = f.reason.substr(at, end == std::string::npos ? std::string::npos : end - at);
      const std::span<const Option> all = options();
      if (std::any_of(all.begin(), all.end(), [&](const Option& opt) { return opt.name == name; })) {
        f.option = name;
        break;
      }
    }
  }
  if (f.field.empty() && !f.option.empty()) {
    for (const auto& [option, field] : o.plan_fields) {
      if (option == f.option) {
        f.field = field;
        break;
      }
    }
  }
  return f;
}

std::string json_document(std::string_view lines, const std::vector<JsonError>& errors, int status) {
  // The rows of each family in the order the families came.
  std::vector<std::pair<std::string, std::string>> tables;
  std::string* rows = nullptr;
  while (!lines.empty()) {
    const size_t end = std::min(lines.find('\n'), lines.size());
    const std::string_view line = lines.substr(0, end);
    lines.remove_prefix(std::min(end + 1, lines.size()));
    if (line.empty()) continue;
    if (line.front() == '"') {
      const std::string family(line);
      auto it = std::find_if(tables.begin(), tables.end(), [&](const auto& t) { return t.first == family; });
      if (it == tables.end()) {
        tables.emplace_back(family, std::string());
        it = tables.end() - 1;
      }
      rows = &it->second;
      continue;
    }
    if (rows == nullptr) {
      tables.emplace_back("\"rows\"", std::string());
      rows = &tables.back().second;
    }
    *rows += (rows->empty() ? "\n" : ",\n") + std::string(line);
  }
  std::string out = "{\"format\":\"loan-result\",\"version\":1,\"status\":" + std::to_string(status) + ",\"tables\":{";
  for (size_t i = 0; i < tables.size(); ++i) {
    out += (i == 0 ? "\n" : ",\n") + tables[i].first + ":[" + tables[i].second + "]";
  }
  out += "},\"errors\":[";
  const auto text_or_null = [](const std::string& t) { return t.empty() ? std::string("null") : plan::json_string(t); };
  for (size_t i = 0; i < errors.size(); ++i) {
    const JsonError& e = errors[i];
    out += std::string(i == 0 ? "\n" : ",\n") + "{\"option\":" + text_or_null(e.option) +
           ",\"field\":" + text_or_null(e.field) + ",\"code\":" + plan::json_string(e.code) +
           ",\"limit\":" + text_or_null(e.limit) + ",\"message\":" + plan::json_string(e.message) + "}";
  }
  return out + "]}\n";
}

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace cli
