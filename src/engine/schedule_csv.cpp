// loan-schedule: the schedules of plan files as CSV, their summary and prepayments, and the borrowable amount.
#include "engine/schedule_csv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "engine/borrowable.h"
#include "plan/plan_check.h"
#include "engine/plan_summary.h"
#include "engine/prepayment.h"
#include "engine/schedule.h"
#include "engine/tool_input.h"
#include "plan/plan_format.h"
#include "platform/files.h"
#include "plan/plan.h"

namespace engine {

namespace {

constexpr const char* kUsage =
    "usage: loan-schedule PLAN.LON... [--slot N] [--monthly YEAR] [--first-year interest|level|YEN] "
    "[--summary [--income MAN]] [--prepay YEAR.MONTH=AMOUNT[:shorten|:reduce]]..., or "
    "loan-schedule --borrowable INCOME_MAN --ratio PCT --rate PCT --years N [--bonus-share PCT] (see --help)";

enum class FirstYear { interest, level, amount };

struct Options {
  std::vector<std::string> files;
  int slot = 0;         // 1-5; 0 = every slot in use
  int monthly = 0;      // year of the monthly table; 0 = yearly table
  FirstYear first = FirstYear::level;
  double amount = 0;    // yen, for FirstYear::amount
  bool summary = false;
  int64_t income_yen = 0;  // --income; 0 = no burden ratio
  std::vector<Prepayment> prepay;
  std::vector<std::string> prepay_texts;  // as given, for messages
  bool help = false;
  bool borrowable = false;
  BorrowableQuery query;
  bool ratio_auto = false;                          // --ratio auto: the ratio follows the income
  std::string income_text, ratio_text, rate_text;  // the borrowable row's first columns
  std::vector<std::string> given;                   // the options given
};

// Largest annual income taken, in yen (100 million 万): the figures stay exact.
constexpr int64_t kLargestIncome = 1'000'000'000'000;

struct Failure {
  std::string message;
};

std::optional<long> whole_number(std::string_view s) {
  long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<double> yen_amount(std::string_view s) {
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || v < 0) {
    return std::nullopt;
  }
  return v;
}

bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool given(const Options& o, std::string_view name) {
  return std::find(o.given.begin(), o.given.end(), name) != o.given.end();
}

// The value of one option that takes one; a Failure names what is wrong.
std::optional<Failure> take(const std::string& name, const std::string& value, Options& o) {
  if (name == "--slot") {
    const auto v = whole_number(value);
    if (!v || *v < 1 || *v > 5) return Failure{"--slot takes a slot number 1 to 5, not '" + value + "'"};
    o.slot = static_cast<int>(*v);
  } else if (name == "--monthly") {
    const auto v = whole_number(value);
    if (!v || *v < 1 || *v > 35) return Failure{"--monthly takes a year 1 to 35, not '" + value + "'"};
    o.monthly = static_cast<int>(*v);
  } else if (name == "--first-year") {
    if (value == "interest") {
      o.first = FirstYear::interest;
    } else if (value == "level") {
      o.first = FirstYear::level;
    } else if (const auto v = yen_amount(value)) {
      o.first = FirstYear::amount;
      o.amount = *v;
    } else {
      return Failure{"--first-year takes interest, level or an amount in yen, not '" + value + "'"};
    }
  } else if (name == "--income" || name == "--borrowable") {
    const auto v = scaled_decimal(value, 4);  // 万 to four decimals: whole yen
    if (!v || *v <= 0 || *v > kLargestIncome) {
      return Failure{name + " takes an annual income in 万 above 0 and at most 100000000, not '" + value + "'"};
    }
    if (name == "--income") {
      o.income_yen = *v;
    } else {
      o.borrowable = true;
      o.query.income_yen = *v;
      o.income_text = decimal_text(*v, 4);
    }
  } else if (name == "--prepay") {
    const PrepayOption parsed = parse_prepay(value);
    if (!parsed.error.empty()) return Failure{"--prepay " + value + ": " + parsed.error};
    for (size_t n = 0; n < o.prepay.size(); ++n) {
      if (o.prepay[n].year == parsed.prepayment.year && o.prepay[n].month == parsed.prepayment.month) {
        return Failure{"--prepay " + o.prepay_texts[n] + " and --prepay " + value + ": two prepayments in month " +
                       std::to_string(parsed.prepayment.month) + " of year " + std::to_string(parsed.prepayment.year)};
      }
    }
    o.prepay.push_back(parsed.prepayment);
    o.prepay_texts.push_back(value);
  } else if (name == "--ratio" && value == "auto") {
    o.ratio_auto = true;
  } else if (name == "--debts") {
    const Money m = money(value);
    if (!m.error.empty() || m.yen < 0) {
      return Failure{"--debts takes other loans' annual repayments of 0 or more, not '" + value + "'"};
    }
    o.query.debts_yen = m.yen;
  } else if (name == "--ratio") {
    o.ratio_auto = false;
    const auto v = scaled_decimal(value, 4);
    if (!v || *v <= 0 || *v > 1'000'000) {
      return Failure{"--ratio takes a percentage above 0 and at most 100, not '" + value + "'"};
    }
    o.query.ratio_e4 = *v;
    o.ratio_text = decimal_text(*v, 4);
  } else if (name == "--rate") {
    const auto v = scaled_decimal(value, 6);
    if (!v || *v < 0 || *v >= 100'000'000) {
      return Failure{"--rate takes a yearly rate in percent from 0 to below 100, not '" + value + "'"};
    }
    o.rate_text = decimal_text(*v, 6);
    // The same double a plan file's rate of this text gives.
    std::from_chars(o.rate_text.data(), o.rate_text.data() + o.rate_text.size(), o.query.rate);
  } else if (name == "--years") {
    const auto v = whole_number(value);
    if (!v || *v < 1 || *v > 50) return Failure{"--years takes a term of 1 to 50 years, not '" + value + "'"};
    o.query.years = static_cast<int>(*v);
  } else if (name == "--bonus-share") {
    const auto v = scaled_decimal(value, 4);
    if (!v || *v < 0 || *v > 1'000'000) {
      return Failure{"--bonus-share takes a percentage from 0 to 100, not '" + value + "'"};
    }
    o.query.bonus_share_e4 = *v;
  }
  return std::nullopt;
}

// Options that belong to the other use of the tool.
std::optional<Failure> combinations(const Options& o) {
  if (o.borrowable) {
    for (const char* plan_option : {"--slot", "--monthly", "--first-year", "--summary", "--income", "--prepay"}) {
      if (given(o, plan_option)) return Failure{std::string(plan_option) + " cannot be used with --borrowable"};
    }
    if (!o.files.empty()) return Failure{"--borrowable reads no plan file, but '" + o.files.front() + "' was given"};
    for (const char* needed : {"--ratio", "--rate", "--years"}) {
      if (!given(o, needed)) return Failure{std::string("--borrowable needs ") + needed + "; " + kUsage};
    }
    return std::nullopt;
  }
  for (const char* borrowable_option : {"--ratio", "--rate", "--years", "--bonus-share", "--debts"}) {
    if (given(o, borrowable_option)) return Failure{std::string(borrowable_option) + " is used only with --borrowable"};
  }
  if (o.files.empty()) return Failure{kUsage};
  if (o.income_yen != 0 && !o.summary) return Failure{"--income is used only with --summary"};
  if (o.summary && o.monthly != 0) return Failure{"--summary and --monthly cannot be used together"};
  return std::nullopt;
}

// Parses the arguments; a Failure names what is wrong.
std::optional<Failure> parse(const std::vector<std::string>& args, Options& o) {
  if (std::find(args.begin(), args.end(), "--help") != args.end()) {
    o.help = true;
    return std::nullopt;
  }
  for (size_t n = 0; n < args.size(); ++n) {
    std::string name = args[n];
    std::string value;
    bool has_value = false;
    if (name.rfind("--", 0) == 0) {
      if (const size_t eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.resize(eq);
        has_value = true;
      }
      if (one_of(name, {"--summary"})) {
        if (has_value) return Failure{name + " takes no value"};
        o.summary = true;
        o.given.push_back(name);
        continue;
      }
      if (!one_of(name, {"--slot", "--monthly", "--first-year", "--income", "--prepay", "--borrowable", "--ratio",
                         "--rate", "--years", "--bonus-share", "--debts"})) {
        return Failure{"unknown option " + args[n] + "; " + kUsage};
      }
      if (!has_value) {
        if (n + 1 >= args.size()) return Failure{name + " needs a value; " + kUsage};
        value = args[++n];
      }
      o.given.push_back(name);
      if (auto f = take(name, value, o)) return f;
    } else {
      o.files.push_back(name);
    }
  }
  return combinations(o);
}

std::string yen(double v) { return std::to_string(int45(v)); }

std::string slot_prefix(int i) { return "slot " + std::to_string(i + 1) + ": "; }

// "the term of 1 year", "the term of 35 years".
std::string term_of(int years) { return "the term of " + std::to_string(years) + (years == 1 ? " year" : " years"); }

// Computes slot i as the loader does: stage table, first-year payment, schedule.
std::optional<Failure> compute(int16_t i, const Options& o) {
  plan::ni = i;
  ntabl();
  if (plan::mthod1[i] == 3) {
    const FirstYearRange range = first_year_range(i);
    FirstYearChoice choice{};
    switch (o.first) {
      case FirstYear::interest: choice = first_year_interest(range); break;
      case FirstYear::level: choice = first_year_level(range); break;
      case FirstYear::amount: {
        const auto c = first_year_amount(range, o.amount);
        if (!c) {
          return Failure{slot_prefix(i) + "first-year payment " + yen(o.amount) + " is outside " +
                         yen(range.low) + " to " + yen(range.high)};
        }
        choice = *c;
        break;
      }
    }
    set_first_year(choice);
  }
  calc_slot();
  if (plan::mthod1[i] == 3 && grinc_gave_up) {
    return Failure{slot_prefix(i) + "no growth rate repays the loan from this first-year payment"};
  }
  return std::nullopt;
}

// A CSV field: quoted (with its quotes doubled) when it holds a comma, a quote or a line end.
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

void row(std::string& csv, const std::string& prefix, const std::vector<std::string>& fields) {
  csv += prefix;
  for (size_t n = 0; n < fields.size(); ++n) {
    if (n != 0) csv += ',';
    csv += fields[n];
  }
  csv += '\n';
}

void yearly_rows(std::string& csv, const std::string& prefix, int16_t i) {
  plan::ni = i;
  const std::string slot = std::to_string(i + 1);
  for (int16_t y = 1; y <= plan::kterm[i]; ++y) {
    y1cal(y);
    final_year(y);
    row(csv, prefix, {slot, std::to_string(y), yen(si), yen(gi), yen(ri), yen(di), yen(tri)});
  }
}

void monthly_rows(std::string& csv, const std::string& prefix, int16_t i, int16_t year) {
  plan::ni = i;
  plan::ns = year;
  expand_year();
  const std::string slot = std::to_string(i + 1);
  const std::string y = std::to_string(year);
  for (int m = 1; m <= 12; ++m) {
    row(csv, prefix,
        {slot, y, "month", std::to_string(m), std::to_string((year - 1) * 12 + m), yen(asi[m]), yen(agi[m]),
         yen(ari[m]), yen(adi[m]), yen(atri[m])});
  }
  for (int b = 1; b <= 2; ++b) {
    row(csv, prefix,
        {slot, y, "bonus", std::to_string(b), std::to_string((year - 1) * 2 + b), yen(bsi[b]), yen(bgi[b]),
         yen(bri[b]), yen(bdi[b]), yen(btri[b])});
  }
  y1cal(year);
  final_year(year);
  row(csv, prefix, {slot, y, "year", "", "", yen(si), yen(gi), yen(ri), yen(di), yen(tri)});
}

std::vector<std::string> figures(const Period& p) {
  return {yen(p.payment), yen(p.principal), yen(p.interest), yen(p.balance), yen(p.cumulative), yen(p.prepaid)};
}

void row(std::string& csv, const std::string& prefix, std::vector<std::string> head, const Period& p) {
  for (std::string& f : figures(p)) head.push_back(std::move(f));
  row(csv, prefix, head);
}

// The yearly rows of a prepaid schedule, up to the last year with a payment.
void prepaid_yearly_rows(std::string& csv, const std::string& prefix, int16_t i, const LoanSchedule& s) {
  const std::string slot = std::to_string(i + 1);
  const int last = std::max(totals(s).last_year, 1);
  for (int y = 1; y <= last; ++y) row(csv, prefix, {slot, std::to_string(y)}, year_figures(s, y));
}

void prepaid_monthly_rows(std::string& csv, const std::string& prefix, int16_t i, int year, const LoanSchedule& s) {
  const std::string slot = std::to_string(i + 1);
  const std::string y = std::to_string(year);
  for (int m = 1; m <= 12; ++m) {
    const int number = (year - 1) * 12 + m;
    row(csv, prefix, {slot, y, "month", std::to_string(m), std::to_string(number)},
        s.monthly[static_cast<size_t>(number - 1)]);
  }
  for (int b = 1; b <= 2; ++b) {
    const int number = (year - 1) * 2 + b;
    row(csv, prefix, {slot, y, "bonus", std::to_string(b), std::to_string(number)},
        s.bonus[static_cast<size_t>(number - 1)]);
  }
  row(csv, prefix, {slot, y, "year", "", ""}, year_figures(s, year));
}

// One line of the summary: the figures of a slot or of the whole plan, and
// what the prepayments saved against the same plan without them.
void summary_row(std::string& csv, const Options& o, const std::string& prefix, const std::string& slot,
                 const std::string& method, double amount, const LoanTotals& now, const LoanTotals& before) {
  std::string line = prefix + slot + "," + method + "," + yen(amount) + "," + std::to_string(now.months) + "," +
                     yen(now.first_monthly) + "," + yen(now.first_bonus) + "," + yen(now.first_year_total) + "," +
                     yen(now.total_paid) + "," + yen(now.total_interest);
  if (o.income_yen != 0) line += "," + burden_pct(int45(now.first_year_total), o.income_yen);
  if (!o.prepay.empty()) {
    line += "," + yen(before.total_interest - now.total_interest) + "," + std::to_string(before.months - now.months);
  }
  csv += line + '\n';
}

bool shown(const Options& o, int16_t i) { return plan::iexist[i] != 0 && (o.slot == 0 || i == o.slot - 1); }

void summary_rows(std::string& csv, const Options& o, const std::string& prefix) {
  const PlanSummary plan = plan_summary(o.slot - 1, o.prepay);
  for (const SlotSummary& slot : plan.slots) {
    summary_row(csv, o, prefix, std::to_string(slot.slot + 1),
                method_name(plan::mthod1[slot.slot], plan::mthod2[slot.slot]), slot.amount, slot.now, slot.before);
  }
  summary_row(csv, o, prefix, "all", "", plan.amount, plan.now, plan.before);
}

// The slot that takes the prepayments, and the checks that need the plan.
std::optional<Failure> prepay_slot(const Options& o, const std::string& file, int16_t& slot) {
  int in_use = 0;
  for (int16_t i = 0; i < plan::kSlots; ++i) {
    if (plan::iexist[i] == 0) continue;
    ++in_use;
    slot = i;
  }
  if (o.slot != 0) slot = static_cast<int16_t>(o.slot - 1);
  if (in_use == 0) return Failure{file + ": --prepay: no slot is in use"};
  if (in_use > 1 && o.slot == 0) {
    return Failure{file + ": --prepay needs --slot: " + std::to_string(in_use) + " slots are in use"};
  }
  for (size_t n = 0; n < o.prepay.size(); ++n) {
    if (o.prepay[n].year > plan::kterm[slot]) {
      return Failure{file + ": --prepay " + o.prepay_texts[n] + ": year " + std::to_string(o.prepay[n].year) +
                     " is outside " + term_of(plan::kterm[slot]) + " of slot " +
                     std::to_string(slot + 1)};
    }
  }
  // Without a monthly part the prepayments go with the bonus instalments: one each.
  if (prepays_bonus(slot_terms(slot))) {
    for (size_t a = 0; a < o.prepay.size(); ++a) {
      for (size_t b = a + 1; b < o.prepay.size(); ++b) {
        const Prepayment& x = o.prepay[a];
        const Prepayment& y = o.prepay[b];
        if (x.year == y.year && (x.month <= 6) == (y.month <= 6)) {
          return Failure{file + ": --prepay " + o.prepay_texts[a] + " and --prepay " + o.prepay_texts[b] +
                         ": two prepayments with bonus instalment " + (x.month <= 6 ? "1" : "2") + " of year " +
                         std::to_string(x.year) + " (slot " + std::to_string(slot + 1) + " has no monthly part)"};
        }
      }
    }
  }
  return std::nullopt;
}

// Reads, checks and computes one plan file and appends its rows to csv.
std::optional<Failure> run_plan(const Options& o, const std::string& file, std::string& csv) {
  std::string text;
  // A FIFO, a device or a file beyond the bound is refused with the reason, never waited on.
  if (const platform::ReadResult r = platform::read_file(file, text, platform::kTextFileBound); !r) {
    return Failure{file + ": cannot be read (" + r.why + ")"};
  }

  plan::reset();
  reset();
  const int numbers = plan::read_plan(text);
  if (numbers < plan::kPlanNumbers) {
    return Failure{file + ": not a plan file (" + std::to_string(numbers) + " of " +
                   std::to_string(plan::kPlanNumbers) + " numbers)"};
  }
  for (int16_t i = 0; i < plan::kSlots; ++i) {
    // The same rule as loading a plan in the program: a slot is in use or not.
    if (plan::iexist[i] != 0 && plan::iexist[i] != 1) {
      return Failure{file + ": " + slot_prefix(i) + "in-use flag " + std::to_string(plan::iexist[i]) +
                     " is not 0 or 1"};
    }
    if (plan::iexist[i] == 0) continue;
    if (const std::string why = plan::check_slot(i); !why.empty()) {
      return Failure{file + ": " + slot_prefix(i) + why};
    }
  }
  if (o.slot != 0 && plan::iexist[o.slot - 1] == 0) {
    return Failure{file + ": slot " + std::to_string(o.slot) + " is not in use"};
  }

  for (int16_t i = 0; i < plan::kSlots; ++i) {
    if (!shown(o, i)) continue;
    if (o.monthly > plan::kterm[i]) {
      return Failure{file + ": " + slot_prefix(i) + "year " + std::to_string(o.monthly) +
                     " is outside " + term_of(plan::kterm[i])};
    }
    // Summaries and prepayments repay the loans as values: of the plan's own
    // schedules they need only a graduated loan's growth rate.
    if ((o.summary || !o.prepay.empty()) && plan::mthod1[i] != 3) continue;
    if (auto f = compute(i, o)) return Failure{file + ": " + f->message};
  }
  int16_t prepaid = 0;
  if (!o.prepay.empty()) {
    if (auto f = prepay_slot(o, file, prepaid)) return f;
  }

  // The plan column: in every summary, and in the rows of several plans.
  const std::string prefix = o.summary || o.files.size() > 1 ? csv_field(file) + "," : "";
  if (o.summary) {
    summary_rows(csv, o, prefix);
    return std::nullopt;
  }
  if (!o.prepay.empty()) {
    const LoanSchedule s = repay(slot_terms(prepaid), o.prepay);
    if (o.monthly == 0) {
      prepaid_yearly_rows(csv, prefix, prepaid, s);
    } else {
      prepaid_monthly_rows(csv, prefix, prepaid, o.monthly, s);
    }
    return std::nullopt;
  }
  for (int16_t i = 0; i < plan::kSlots; ++i) {
    if (!shown(o, i)) continue;
    if (o.monthly == 0) {
      yearly_rows(csv, prefix, i);
    } else {
      monthly_rows(csv, prefix, i, static_cast<int16_t>(o.monthly));
    }
  }
  return std::nullopt;
}

std::string header(const Options& o) {
  if (o.summary) {
    return std::string("plan,slot,method,amount,months,first_monthly,first_bonus,first_year_total,total_paid,"
                       "total_interest") +
           (o.income_yen != 0 ? ",burden_pct" : "") + (o.prepay.empty() ? "" : ",interest_saved,months_saved") +
           "\n";
  }
  return std::string(o.files.size() > 1 ? "plan," : "") +
         (o.monthly == 0 ? "slot,year,payment,principal,interest,balance,cumulative_interest"
                         : "slot,year,part,index,number,payment,principal,interest,balance,cumulative_interest") +
         (o.prepay.empty() ? "" : ",prepaid") + "\n";
}

// Every plan in order; a plan that fails is reported and the others are still
// printed. The header comes before the first plan printed.
bool run_plans(const Options& o, std::ostream& out, std::ostream& err) {
  bool failed = false;
  bool started = false;
  std::string csv;
  for (const std::string& file : o.files) {
    csv.clear();
    if (auto f = run_plan(o, file, csv)) {
      err << "loan-schedule: " << f->message << '\n';
      failed = true;
      continue;
    }
    if (!started) out << header(o);
    started = true;
    out << csv;
  }
  return !failed;
}

std::string borrowable_csv(Options o) {
  if (o.ratio_auto) {
    o.query.ratio_e4 = standard_ratio_e4(o.query.income_yen);
    o.ratio_text = decimal_text(o.query.ratio_e4, 4);
  }
  const Borrowable b = borrowable(o.query);
  return "income,ratio,rate,years,annual_limit,monthly_instalment,bonus_instalment,amount\n" + o.income_text + "," +
         o.ratio_text + "," + o.rate_text + "," + std::to_string(o.query.years) + "," +
         std::to_string(b.annual_limit) + "," + yen(b.monthly_instalment) + "," + yen(b.bonus_instalment) + "," +
         std::to_string(b.amount_man * 10000) + "\n";
}

}  // namespace

int loan_schedule(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options o;
  if (const std::optional<Failure> failure = parse(args, o)) {
    err << "loan-schedule: " << failure->message << '\n';
    return 2;
  }
  bool ok = true;
  if (o.help) {
    out << schedule_help();
  } else if (o.borrowable) {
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

}  // namespace engine
