// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule's options: the table, and the parser and checks it drives.
#include "cli/options.h"

#include <algorithm>
#include <cctype>

#include "cli/band.h"
#include "cli/optimise.h"
#include "engine/band.h"
#include "plan/tax_credit_table.h"
#include "platform/encoding.h"
#include "session/values.h"

namespace cli {

using namespace session;  // the value parsers, shared with the extended screens
using platform::message_field;

const char* const kUsage =
    "usage: loan-schedule PLAN.LON... [--slot N] [--monthly YEAR] [--first-year interest|level|YEN] "
    "[--summary [--income MAN]] [--prepay YEAR.MONTH=AMOUNT[:shorten|:reduce]]..., or "
    "loan-schedule --borrowable INCOME_MAN --ratio PCT --rate PCT --years N [--bonus-share PCT] (see --help)";

bool Request::has(std::string_view name) const { return std::find(given.begin(), given.end(), name) != given.end(); }

bool Request::products() const {
  return has("--product") || has("--lender") ||
         std::any_of(choices.begin(), choices.end(), [](const SlotChoice& c) { return c.review.has_value(); });
}

bool Request::lent() const {
  return std::any_of(choices.begin(), choices.end(), [](const SlotChoice& c) { return !c.lender.empty(); });
}

bool Request::costs() const {
  return cost.fee.share_e4 != 0 || has("--fee") || has("--guarantee") || has("--insurance") || has("--financed");
}

engine::Borrower& Request::borrower(const std::string& name) {
  for (engine::Borrower& b : borrowers) {
    if (b.name == name) return b;
  }
  borrowers.push_back(engine::Borrower{name, {}, 0, 0});
  return borrowers.back();
}

namespace {

// The code of a refusal, as --json names it.
std::string refusal_code(Refusal r) {
  switch (r) {
    case Refusal::none:
      break;
    case Refusal::not_a_number:
      return "not_a_number";
    case Refusal::not_whole:
      return "not_whole";
    case Refusal::too_many_decimals:
      return "too_many_decimals";
    case Refusal::too_many_digits:
      return "too_many_digits";
    case Refusal::fraction_of_yen:
      return "fraction_of_yen";
    case Refusal::too_large:
      return "too_large";
    case Refusal::out_of_range:
      return "out_of_range";
  }
  return "not_accepted";
}

// "NAME takes TAKES, not 'VALUE'", and why when the value is a number of the wrong form.
Failure refused(std::string_view name, std::string_view takes, const std::string& value, const Parsed& read = {}) {
  // The value as a message shows it: control bytes escaped, a long one cut.
  std::string message = std::string(name) + " takes " + std::string(takes) + ", not '" + message_field(value) + "'";
  // The true reason of a number refused for its form ("more than 4 decimals"), not its range.
  if (!read && read.refusal != Refusal::not_a_number) message += " (" + read.why + ")";
  // A number of the right form that lies outside the range is out_of_range; a value that is
  // no number and none of the words taken is not_accepted; the limit is what the option takes.
  const bool counted = read.refusal == Refusal::too_many_decimals || read.refusal == Refusal::too_many_digits;
  std::string code = refusal_code(read.refusal);
  if (read.refusal == Refusal::none) code = is_decimal(ascii_digits(value)) ? "out_of_range" : "not_accepted";
  return Failure{message, code, std::string(name), {}, counted ? std::to_string(read.limit) : std::string(takes)};
}

// The value kinds. Each gives the Take of an option whose refusal reads "NAME takes TAKES, not 'VALUE'".

// A switch: the request records that it was given.
Take flag(bool Request::*field) {
  return [field](std::string_view, const std::string&, Request& o) -> Outcome {
    o.*field = true;
    return std::nullopt;
  };
}

// A file to read in place of an installed table.
Take file_name(std::string Request::*field) {
  return [field](std::string_view name, const std::string& value, Request& o) -> Outcome {
    // An empty name is no file: it would have read the installed table unasked.
    if (value.empty()) return refused(name, "a file name", value);
    o.*field = value;
    return std::nullopt;
  };
}

// A whole number from lo to hi.
Take count(long lo, long hi, std::string_view takes, void (*keep)(Request&, int)) {
  return [=](std::string_view name, const std::string& value, Request& o) -> Outcome {
    const Parsed v = whole_number(value);
    if (!v) return refused(name, takes, value, v);
    if (v.value < lo || v.value > hi) return refused(name, takes, value);
    keep(o, static_cast<int>(v.value));
    return std::nullopt;
  };
}

// A number read by `read` (a decimal to so many places, an amount of money), kept as read.
Take number(std::function<Parsed(std::string_view)> read, Bounds b, std::string_view takes,
            void (*keep)(Request&, int64_t)) {
  return [=](std::string_view name, const std::string& value, Request& o) -> Outcome {
    const Parsed v = read(value);
    if (!v) return refused(name, takes, value, v);
    if (!b.holds(v.value)) return refused(name, takes, value);
    keep(o, v.value);
    return std::nullopt;
  };
}

// A decimal to so many places, kept scaled by 10^places (a percentage).
std::function<Parsed(std::string_view)> places(int decimals) {
  return [decimals](std::string_view s) { return decimal(s, decimals); };
}
// An amount of money in yen, in 万 when it names no unit (an income).
Parsed man_amount(std::string_view s) { return amount(s, Unit::man); }

constexpr Bounds kIncome = kIncomeBounds;
constexpr std::string_view kIncomeTakes = "an annual income in 万 above 0 and at most 100000000";

Outcome take_first_year(std::string_view name, const std::string& value, Request& o) {
  if (value == "interest") {
    o.first_year.kind = FirstYear::interest;
  } else if (value == "level") {
    o.first_year.kind = FirstYear::level;
  } else if (const Parsed v = amount(value, Unit::yen); v && v.value >= 0) {
    o.first_year = {FirstYear::amount, static_cast<double>(v.value)};
  } else {
    // Yen by the rule of every amount: 130000.9 and 1.3e5 are refused, not truncated.
    return refused(name, "interest, level or an amount in yen", value, v);
  }
  return std::nullopt;
}

// YEAR.MONTH=AMOUNT[:MODE] for the plan's one slot (or --slot's), or SLOT:YEAR.MONTH=AMOUNT[:MODE] for slot SLOT:
// a colon before the '=' names the slot, where the form without one has none.
Outcome take_prepay(std::string_view, const std::string& value, Request& o) {
  const std::string given = "--prepay " + message_field(value);
  int slot = 0;
  std::string_view rest = value;
  if (const size_t colon = value.find(':'); colon != std::string::npos && colon < value.find('=')) {
    const std::string_view number = rest.substr(0, colon);
    const Parsed n = whole_number(number);
    if (!n || n.value < 1 || n.value > engine::kSlots) {
      return Failure{given + ": slot '" + message_field(number) + "' is not 1 to 5"};
    }
    slot = static_cast<int>(n.value);
    rest.remove_prefix(colon + 1);
  }
  const platform::Result<engine::Prepayment> parsed = parse_prepay(rest);
  if (!parsed) return Failure{given + ": " + parsed.reason()};
  for (const Request::Prepay& p : o.prepay) {
    const std::string both = "--prepay " + message_field(p.text) + " and " + given;
    if ((p.slot == 0) != (slot == 0)) {
      return Failure{both + ": give every prepayment its slot (SLOT:YEAR.MONTH=AMOUNT) or none"};
    }
    if (p.slot == slot && p.prepayment.year == parsed->year && p.prepayment.month == parsed->month) {
      return Failure{both + ": two prepayments in month " + std::to_string(parsed->month) + " of year " +
                     std::to_string(parsed->year) + (slot == 0 ? "" : " of slot " + std::to_string(slot))};
    }
  }
  o.prepay.push_back({*parsed, slot, value});
  return std::nullopt;
}

const Take ratio_percent =
    number(places(4), {0, 1'000'000, true, false}, "a percentage above 0 and at most 100", [](Request& o, int64_t v) {
      o.query.ratio_e4 = v;
      o.ratio_text = decimal_text(v, 4);
    });

// --ratio PCT, or auto: the ratio the income gives (the last of several --ratio holds).
Outcome take_ratio(std::string_view name, const std::string& value, Request& o) {
  o.ratio_auto = value == "auto";
  return o.ratio_auto ? std::nullopt : ratio_percent(name, value, o);
}

Outcome take_debts(std::string_view name, const std::string& value, Request& o) {
  // An amount by the rule of every amount, 0 or more as the refusal says (0: no other loans).
  const Parsed v = amount(value, Unit::yen);
  if (!v || v.value < 0) return refused(name, "other loans' annual repayments of 0 or more", value, v);
  o.query.debts_yen = v.value;
  return std::nullopt;
}

Outcome take_rate_change(std::string_view, const std::string& value, Request& o) {
  const platform::Result<engine::RateChange> parsed = parse_rate_change(value);
  if (!parsed) return Failure{"--rate-change " + message_field(value) + ": " + parsed.reason()};
  for (size_t n = 0; n < o.rules.changes.size(); ++n) {
    if (o.rules.changes[n].year == parsed->year && o.rules.changes[n].month == parsed->month) {
      return Failure{"--rate-change " + message_field(o.rate_change_texts[n]) + " and --rate-change " +
                     message_field(value) + ": two rates from month " + std::to_string(parsed->month) + " of year " +
                     std::to_string(parsed->year)};
    }
  }
  o.rules.changes.push_back(*parsed);
  o.rate_change_texts.push_back(value);
  return std::nullopt;
}

Outcome take_rate_rise(std::string_view, const std::string& value, Request& o) {
  const platform::Result<engine::RateRise> parsed = parse_rate_rise(value);
  if (!parsed) return Failure{"--rate-rise " + message_field(value) + ": " + parsed.reason()};
  o.rules.rise = *parsed;
  return std::nullopt;
}

// A rule that is one of a few words.
template <class T, size_t N>
Take rule(const std::pair<std::string_view, T> (&words)[N], std::string_view takes, T engine::VariableRules::*field) {
  return [&words, takes, field](std::string_view name, const std::string& value, Request& o) -> Outcome {
    for (const auto& [text, v] : words) {
      if (value == text) {
        o.rules.*field = v;
        return std::nullopt;
      }
    }
    return refused(name, takes, value);
  };
}

constexpr std::pair<std::string_view, engine::Review> kReviews[] = {{"5y125", engine::Review::five_year_cap},
                                                                    {"5y", engine::Review::five_year},
                                                                    {"every", engine::Review::every},
                                                                    {"half-year", engine::Review::half_year}};
constexpr std::pair<std::string_view, engine::Unpaid> kUnpaid[] = {{"end", engine::Unpaid::at_end},
                                                                   {"first", engine::Unpaid::first}};
constexpr std::pair<std::string_view, engine::Rounding> kRoundings[] = {{"truncate", engine::Rounding::truncate},
                                                                        {"nearest", engine::Rounding::nearest}};

// SLOT=VALUE with a slot 1 to 5: the slot's index (0-4) and the value; nothing when the text is not of that form.
std::optional<std::pair<size_t, std::string>> slot_and(const std::string& text) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return std::nullopt;
  const Parsed slot = whole_number(std::string_view(text).substr(0, eq));
  if (!slot || slot.value < 1 || slot.value > 5) return std::nullopt;
  return std::pair{static_cast<size_t>(slot.value - 1), text.substr(eq + 1)};
}

// A second value for one slot: "NAME VALUE: slot N has one already (FIRST)".
Failure given_twice(std::string_view name, const std::string& value, size_t slot, const std::string& first) {
  return Failure{std::string(name) + " " + message_field(value) + ": slot " + std::to_string(slot + 1) +
                 " has one already (" + message_field(first) + ")"};
}

Outcome take_product(std::string_view name, const std::string& value, Request& o) {
  constexpr std::string_view kTakes = "SLOT=fixed|variable|fixed-period:YEARS (slot 1 to 5, YEARS 1 to 34)";
  const auto given = slot_and(value);
  if (!given) return refused(name, kTakes, value);
  Request::SlotChoice& c = o.choices[given->first];
  if (c.kind) {
    session::LoanProduct first{.kind = *c.kind, .fixed_years = c.fixed_years};
    return given_twice(name, value, given->first, session::product_name(first));
  }
  const std::string& what = given->second;
  constexpr std::string_view kPeriod = "fixed-period:";
  if (what == "fixed") {
    c.kind = session::LoanProduct::Kind::fixed;
  } else if (what == "variable") {
    c.kind = session::LoanProduct::Kind::variable;
  } else if (what.rfind(kPeriod, 0) == 0) {
    const Parsed years = whole_number(std::string_view(what).substr(kPeriod.size()));
    if (!years) return refused(name, kTakes, value, years);
    if (years.value < 1 || years.value > 34) return refused(name, kTakes, value);
    c.kind = session::LoanProduct::Kind::fixed_period;
    c.fixed_years = static_cast<int>(years.value);
  } else {
    return refused(name, kTakes, value);
  }
  return std::nullopt;
}

// RULE for every slot, or SLOT=RULE for one.
Outcome take_review(std::string_view name, const std::string& value, Request& o) {
  constexpr std::string_view kTakes = "5y125, 5y, every or half-year, or SLOT=RULE for one slot";
  const auto given = slot_and(value);
  if (!given && value.find('=') != std::string::npos) return refused(name, kTakes, value);
  const std::string& rule = given ? given->second : value;
  for (const auto& [text, review] : kReviews) {
    if (rule != text) continue;
    if (given) {
      o.choices[given->first].review = review;
    } else {
      o.rules.review = review;
      o.review_all = true;
    }
    return std::nullopt;
  }
  return refused(name, kTakes, value);
}

// SLOT=NAME[:PRODUCT]: the row is looked up once the table is read.
Outcome take_lender(std::string_view name, const std::string& value, Request& o) {
  const auto given = slot_and(value);
  if (!given || given->second.empty() || given->second[0] == ':') {
    return refused(name, "SLOT=NAME[:PRODUCT] (slot 1 to 5, a lender of the table)", value);
  }
  Request::SlotChoice& c = o.choices[given->first];
  if (!c.lender.empty()) return given_twice(name, value, given->first, c.lender);
  c.lender = given->second;
  return std::nullopt;
}

// The rounding of every computation: the plans' schedules and the borrowable amount's instalments.
Outcome take_rounding(std::string_view name, const std::string& value, Request& o) {
  static const Take rounding = rule(kRoundings, "truncate or nearest", &engine::VariableRules::rounding);
  if (auto f = rounding(name, value, o)) return f;
  o.query.rounding = o.rules.rounding;
  return std::nullopt;
}

Outcome take_start(std::string_view name, const std::string& value, Request& o) {
  const platform::Result<engine::YearMonth> m = calendar_month(value);
  if (!m) return Failure{std::string(name) + " " + message_field(value) + ": " + m.reason()};
  o.start_year = m->year;
  o.start_month = m->month;
  return std::nullopt;
}

// The takes of the tax credit, costs, refinancing and borrowers.

Outcome take_house(std::string_view name, const std::string& value, Request& o) {
  const auto h = plan::house_named(value);
  if (!h) return refused(name, "certified, zeh, energy, resale-energy or other", value);
  o.credit.house = *h;
  return std::nullopt;
}

Outcome take_household(std::string_view name, const std::string& value, Request& o) {
  const auto h = plan::household_named(value);
  if (!h || *h == plan::Household::any) return refused(name, "family or other", value);
  o.credit.household = *h;
  return std::nullopt;
}

Outcome take_confirmed(std::string_view name, const std::string& value, Request& o) {
  const auto d = plan::date_number(value);
  if (!d) return refused(name, "the date of the building confirmation as YYYY-MM-DD", value);
  o.credit.confirmed = *d;
  return std::nullopt;
}

// [NAME=]YEN: a tax of one borrower, or of the plan's one borrower.
Take tax(std::optional<int64_t> Request::Taxes::*field) {
  return [field](std::string_view name, const std::string& value, Request& o) -> Outcome {
    const size_t eq = value.find('=');
    const std::string who = eq == std::string::npos ? std::string() : value.substr(0, eq);
    const Parsed v = amount(eq == std::string::npos ? value : value.substr(eq + 1), Unit::yen);
    if (!v || v.value < 0) return refused(name, "[NAME=]an amount in yen of 0 or more", value, v);
    o.taxes[who].*field = v.value;
    return std::nullopt;
  };
}

// PCT% of the loan, or an amount.
Outcome take_fee(std::string_view name, const std::string& value, Request& o) {
  constexpr std::string_view kTakes = "a share of the loan such as 2.2% or an amount of 0 or more";
  if (!value.empty() && value.back() == '%') {
    const Parsed v = decimal(std::string_view(value).substr(0, value.size() - 1), 4);
    if (!v) return refused(name, kTakes, value, v);
    if (v.value <= 0 || v.value > 1'000'000) return refused(name, kTakes, value);
    o.cost.fee = {v.value, 0};
    return std::nullopt;
  }
  const Parsed v = amount(value, Unit::yen);
  if (!v || v.value < 0) return refused(name, kTakes, value, v);
  o.cost.fee = {0, v.value};
  return std::nullopt;
}

// +PCT on the rate, above 0 and at most 10 (millionths of a percent).
std::optional<Parsed> add_on(const std::string& value) {
  if (value.size() < 2 || value[0] != '+') return std::nullopt;
  Parsed v = decimal(std::string_view(value).substr(1), 6);
  if (v && (v.value <= 0 || v.value > 10'000'000)) {
    v = refused_number(Refusal::out_of_range);
    v.why = "not above 0 and at most 10";
  }
  return v;
}

Outcome take_guarantee(std::string_view name, const std::string& value, Request& o) {
  constexpr std::string_view kTakes = "an amount of 0 or more, or +PCT on the rate (above 0, at most 10)";
  if (const auto v = add_on(value)) {
    if (!*v) return refused(name, kTakes, value, *v);
    o.cost.guarantee_add_e6 = v->value, o.cost.guarantee_yen = 0;
    return std::nullopt;
  }
  const Parsed v = amount(value, Unit::yen);
  if (!v || v.value < 0) return refused(name, kTakes, value, v);
  o.cost.guarantee_yen = v.value, o.cost.guarantee_add_e6 = 0;
  return std::nullopt;
}

Outcome take_insurance(std::string_view name, const std::string& value, Request& o) {
  const auto v = add_on(value);
  if (!v || !*v) return refused(name, "+PCT on the rate (above 0, at most 10)", value, v ? *v : Parsed{});
  o.cost.insurance_add_e6 = v->value;
  return std::nullopt;
}

// [NAME=]MAN: 合計所得金額 of one borrower, or of the plan's one borrower.
Outcome take_total_income(std::string_view name, const std::string& value, Request& o) {
  const size_t eq = value.find('=');
  const std::string who = eq == std::string::npos ? std::string() : value.substr(0, eq);
  const Parsed v = amount(eq == std::string::npos ? value : value.substr(eq + 1), Unit::man);
  if (!v || v.value < 0 || v.value > kLargestIncome) {
    return refused(name, "[NAME=]a total income in 万 of 0 to 100000000", value, v);
  }
  o.total_incomes[who] = v.value;
  return std::nullopt;
}

Outcome take_refinance(std::string_view name, const std::string& value, Request& o) {
  const platform::Result<engine::YearMonth> m = calendar_month(value);
  if (!m) return Failure{std::string(name) + " " + message_field(value) + ": " + m.reason()};
  o.refinance = *m;
  o.refinance_text = value;
  return std::nullopt;
}

// SLOT=NAME[:INCOME_MAN]
Outcome take_borrower(std::string_view name, const std::string& value, Request& o) {
  constexpr std::string_view kTakes = "SLOT=NAME[:INCOME_MAN] (slot 1 to 5, a name, an income in 万 above 0)";
  const size_t eq = value.find('=');
  if (eq == std::string::npos) return refused(name, kTakes, value);
  const Parsed slot = whole_number(std::string_view(value).substr(0, eq));
  if (!slot || slot.value < 1 || slot.value > 5) return refused(name, kTakes, value);
  std::string who = value.substr(eq + 1);
  int64_t income = 0;
  if (const size_t colon = who.find(':'); colon != std::string::npos) {
    const Parsed v = amount(std::string_view(who).substr(colon + 1), Unit::man);
    if (!v || v.value <= 0 || v.value > kLargestIncome) return refused(name, kTakes, value, v);
    income = v.value;
    who.resize(colon);
  }
  if (who.empty()) return refused(name, kTakes, value);
  for (const engine::Borrower& b : o.borrowers) {
    if (std::find(b.slots.begin(), b.slots.end(), slot.value - 1) != b.slots.end()) {
      return Failure{std::string(name) + " " + message_field(value) + ": slot " + std::to_string(slot.value) + " is " +
                     message_field(b.name) + "'s already"};
    }
  }
  engine::Borrower& b = o.borrower(who);
  b.slots.push_back(static_cast<int16_t>(slot.value - 1));
  if (income != 0) b.income_yen = income;
  return std::nullopt;
}

// NAME=PCT
Outcome take_share(std::string_view name, const std::string& value, Request& o) {
  constexpr std::string_view kTakes = "NAME=PCT (a name, a share above 0 and at most 100)";
  const size_t eq = value.find('=');
  if (eq == std::string::npos || eq == 0) return refused(name, kTakes, value);
  const Parsed v = decimal(std::string_view(value).substr(eq + 1), 4);
  if (!v) return refused(name, kTakes, value, v);
  if (v.value <= 0 || v.value > 1'000'000) return refused(name, kTakes, value);
  engine::Borrower& b = o.borrower(value.substr(0, eq));
  // A second share of one borrower is refused: the later would silently replace the first.
  if (b.share_e4 != 0) {
    return Failure{std::string(name) + " " + message_field(value) + ": " + message_field(b.name) +
                   " has a share already (" + decimal_text(b.share_e4, 4) + ")"};
  }
  b.share_e4 = v.value;
  return std::nullopt;
}

const Option kOptions[] = {
    {.name = "--slot",
     .value = "N",
     .use = Use::plans,
     .section = Section::plans,
     .take = count(1, 5, "a slot number 1 to 5", [](Request& o, int v) { o.slot = v; }),
     .help = "Only slot N (1-5), which must be in use; a summary's all\n"
             "row then sums that slot alone. Default: every slot in use.",
     .man =
         ".BI \\-\\-slot \" N\"\n"
         "Only loan\n.I N\n(1 to 5); required with\n.B \\-\\-prepay\nwhen more than one loan is in use, unless each\n"
         ".B \\-\\-prepay\nnames its loan.\n"},
    {.name = "--monthly",
     .value = "YEAR",
     .use = Use::plans,
     .section = Section::plans,
     .take = count(1, 35, "a year 1 to 35", [](Request& o, int v) { o.monthly = v; }),
     .help = "The months of loan year YEAR: 12 month rows, 2 bonus rows\n"
             "and the year. With --band: 12 rows of the band's months.",
     .man = ".BI \\-\\-monthly \" YEAR\"\n"
            "The monthly schedule of loan year\n.I YEAR\n(1 to 35) in place of the yearly one.\n"},
    {.name = "--first-year",
     .value = "interest|level|YEN",
     .use = Use::plans,
     .section = Section::plans,
     .take = take_first_year,
     .help = "First-year monthly payment of graduated loans: the first\n"
             "month's interest, the level instalment (the default), or an\n"
             "amount in yen between the two.",
     .man = ".BR \\-\\-first\\-year \" interest|level|\\fIYEN\\fP\"\n"
            "The first-year payment of a graduated loan: interest only, the level payment,\n"
            "or an amount in yen between the two.\n"},
    {.name = "--rounding",
     .value = "truncate|nearest",
     .use = Use::any,
     .section = Section::plans,
     .take = take_rounding,
     .help = "How interest and instalments become whole yen, in every\n"
             "schedule, summary and borrowable amount: truncate (the\n"
             "default, the planner's own arithmetic) or nearest (half up,\n"
             "as many published simulators: a level 3,000万 at 1 % over 35\n"
             "years is 84,685 truncated, 84,686 rounded).",
     .man = ".BR \\-\\-rounding \" truncate|nearest\"\n"
            "How interest and instalments become whole yen:\n.B truncate\n(the default, the planner's own) or\n"
            ".B nearest\n(half up).\n"},
    {.name = "--json",
     .use = Use::any,
     .section = Section::plans,
     .take = flag(&Request::json),
     .help = "One JSON document in place of the CSV, on standard output\n"
             "whatever the status: {\"format\":\"loan-result\",\"version\":1,\n"
             "\"status\":0|2,\"tables\":{FAMILY:[ROW,...]},\"errors\":[...]},\n"
             "each ROW an object keyed by the CSV's column names, yen as\n"
             "whole numbers, an empty field as null; each error with its\n"
             "option, field (of a JSON plan), code, limit and the message\n"
             "printed on standard error (docs/plan-json.md).",
     .man = ".B \\-\\-json\n"
            "Write one JSON document in place of the CSV: the rows of each table keyed by their column names,\n"
            "yen as whole numbers, and every refusal with its option, plan field, code and message\n"
            "(see /usr/share/doc/loan/plan-json.md).\n"},
    {.name = "--convert",
     .value = "OUT",
     .use = Use::plans,
     .section = Section::plans,
     .take = file_name(&Request::convert),
     .help = "Writes the one plan file given to OUT in the other form: a\n"
             "JSON plan when OUT ends in .json, else a .LON (CR LF lines).\n"
             "Options that are settings of a JSON plan (--start, --income,\n"
             "--product SLOT=..., ...) go into a JSON plan; what a .LON\n"
             "cannot hold (any setting) is named and nothing is written,\n"
             "status 2, unless --drop leaves it out. Prints no CSV.",
     .man = ".BI \\-\\-convert \" OUT\"\n"
            "Write the one plan file given to\n.I OUT\nas a JSON plan (\n.I OUT\nending in\n.BR .json )\n"
            "or as a .LON, with the settings given as options; what a .LON cannot hold is refused, or with\n"
            ".B \\-\\-drop\nleft out.\n",
     .not_with = "--summary --monthly --band --tax-credit --refinance"},
    {.name = "--drop",
     .use = Use::plans,
     .section = Section::plans,
     .take = flag(&Request::drop),
     .help = "With --convert to a .LON: leave out what it cannot hold (the\n"
             "fields are named on standard error) instead of refusing.",
     .only_with = "--convert"},
    {.name = "--start",
     .value = "YYYY.MM",
     .use = Use::plans,
     .section = Section::plans,
     .take = take_start,
     .help = "The month of the first instalment (2025.4). Rows end with a\n"
             "date column, YYYY-MM of the row's last instalment (a bonus\n"
             "instalment 1 falls in month 6 of its loan year, 2 in month\n"
             "12), and summary rows with end, that of the last instalment.\n"
             "Loan years stay the unit of every other option.",
     .man = ".BI \\-\\-start \" YYYY.MM\"\n"
            "The month of the first instalment: rows end with a\n.B date\ncolumn\n(\\fIYYYY\\-MM\\fP of the row's last "
            "instalment), summaries with\n.BR end .\n"},
    {.name = "--summary",
     .use = Use::plans,
     .section = Section::summary,
     .take = flag(&Request::summary),
     .help = "One row per slot and one \"all\" row per plan, always with\n"
             "the plan column:\n"
             "plan,slot,method,amount,months,first_monthly,first_bonus,\n"
             "first_year_total,total_paid,total_interest\n"
             "method: level, level_step, level_yutori, equal_principal or\n"
             "graduated. amount: the principal (monthly part + bonus\n"
             "part). months: monthly instalments paid (0 without a monthly\n"
             "part). first_year_total: the instalments of year 1, the\n"
             "lender table's yearly total (with the settlement for a\n"
             "1-year loan; prepayments not counted). total_paid: every\n"
             "instalment and prepayment. The all row adds up its slots,\n"
             "except months: that of the slot that pays monthly longest.",
     .man = ".B \\-\\-summary\n"
            "One row per loan in use and one\n.B all\nrow per plan:\n"
            ".BR plan,\\:slot,\\:method,\\:amount,\\:months,\\:first_monthly,\\:first_bonus,\\:first_year_total,"
            "\\:total_paid,\\:total_interest .\n",
     .not_with = "--monthly"},
    {.name = "--income",
     .value = "MAN",
     .use = Use::plans,
     .section = Section::summary,
     .take = number(man_amount, kIncome, kIncomeTakes, [](Request& o, int64_t v) { o.income_yen = v; }),
     .help = "With --summary: annual income in 万 (up to 4 decimals),\n"
             "or with its unit (6,000,000円).\n"
             "Adds burden_pct (返済負担率): first_year_total / income\n"
             "x 100, two decimals, rounded to the nearest 0.01 with\n"
             "halves away from zero.\n"
             "With --tax-credit: the salary (給与収入) of every credit\n"
             "year; its 合計所得金額 is the salary less that year's\n"
             "employment-income deduction (給与所得控除, 195万 from 850万\n"
             "up; the tables of 2017 on, the last for later years; no\n"
             "所得金額調整控除: give --total-income when it applies).\n"
             "Credit rows then show total_income before status; a year\n"
             "above 2,000万 has no credit. With borrowers each credit\n"
             "takes the borrower's own income (--borrower\n"
             "SLOT=NAME:INCOME_MAN).",
     .man =
         ".BI \\-\\-income \" MAN\"\n"
         "With\n.BR \\-\\-summary :\nthe annual income in 万円 (or with its unit, as 6,000,000円); a\n.B burden_pct\n"
         "column (返済負担率, the first-year total over the income) follows.\nWith\n.BR \\-\\-tax\\-credit :\n"
         "the salary, whose 合計所得金額 (less the employment-income deduction of each year) limits the credit.\n",
     .only_with = "--summary --tax-credit"},
    {.name = "--prepay",
     .value = "YEAR.MONTH=AMOUNT[:shorten|:reduce]",
     .use = Use::plans,
     .section = Section::prepayment,
     .take = take_prepay,
     .help = "Repeatable. A one-off repayment made with the regular\n"
             "instalment of month MONTH (1-12) of loan year YEAR (within\n"
             "the term), wholly on the principal of the slot's monthly\n"
             "part; of its bonus part when it has no monthly part, then\n"
             "with bonus instalment 1 for months 1-6 and 2 for months 7-12\n"
             "(one prepayment per instalment). AMOUNT is in yen, or in 万\n"
             "with the suffix 万 or man (100万, 12.5man). An amount above\n"
             "the balance repays the rest and no more; once the part is\n"
             "repaid a prepayment repays nothing. Needs --slot when more\n"
             "than one slot is in use, unless every prepayment names its\n"
             "slot: SLOT:YEAR.MONTH=AMOUNT[:shorten|:reduce] (2:5.1=100万)\n"
             "is slot SLOT's, which must be in use. Each slot is then\n"
             "repaid with its own prepayments and the rows are the whole\n"
             "plan's (--slot N shows slot N's). All name their slot or\n"
             "none does.\n"
             "shorten (期間短縮型, the default): the instalment stays\n"
             "(graduated instalments keep growing); the part ends in the\n"
             "month in which that instalment, at the rate in force, repays\n"
             "the balance, settling it. A later rate stage keeps its years\n"
             "and computes its instalment over the months left to the new\n"
             "end. In the first stage of a step option (an instalment of a\n"
             "50- or 75-year loan) that instalment stays to the stage's\n"
             "end; the next stage pays its instalment without the\n"
             "shortenings (the plan's own, or after a reduce the reduced\n"
             "one), and the end moves to the month in which that repays\n"
             "the balance.\n"
             "reduce (返済額軽減型): the end stays. From the next\n"
             "instalment a level loan pays the level instalment of the\n"
             "balance over the instalments left (in the first stage of a\n"
             "step option: those left of its 50 or 75 years), an\n"
             "equal-principal loan repays balance / instalments left\n"
             "(truncated), and every later instalment of a graduated loan\n"
             "is scaled by balance after / balance before.\n"
             "With --prepay, month, bonus and year rows end with a prepaid\n"
             "column (paid on top of payment; balance is after both),\n"
             "yearly rows end with the last year in which anything is\n"
             "paid, and summary rows end with interest_saved,months_saved:\n"
             "the total interest and the months of the same plan without\n"
             "prepayments, less those with them.",
     .man = ".BI \\-\\-prepay \" YEAR.MONTH=AMOUNT\\fR[\\fP:shorten\\fR|\\fP:reduce\\fR]\\fP\"\n"
            "A one-off repayment (一部繰上返済) with the instalment of month\n.I MONTH\nof loan year\n.IR YEAR ;\n"
            ".I AMOUNT\nin yen, or in 万 with the suffix\n.BR 万 ,\n.B 万円\nor\n.BR man ;\n"
            "grouped by commas or not, in full-width digits or not.\n.B shorten\n"
            "(the default) keeps the instalment and ends the loan earlier,\n.B reduce\n"
            "keeps the end and lowers the instalments.\nMay be given more than once.\n"
            "With\n.IB SLOT :\nbefore it (as\n.BR 2:5.1=100万 )\n"
            "it is loan\n.IR SLOT 's,\nand each loan is repaid with its own: the rows are the whole plan's.\n"
            "Rows then end with a\n"
            ".B prepaid\ncolumn, and summary rows with\n.BR interest_saved , months_saved .\n.B \\-\\-help\n"
            "gives the exact rules.\n"},
    {.name = "--variable",
     .use = Use::plans,
     .section = Section::variable,
     .take = flag(&Request::variable),
     .help = "Every slot shown as a variable-rate loan (変動金利), as\n"
             "lenders service one. The first stage's rate is the start;\n"
             "the plan's later stages are rate changes with their first\n"
             "instalment, never re-amortisations. Graduated loans and step\n"
             "options are refused. Interest is balance x rate / 12 (bonus:\n"
             "/ 2) to the yen by --rounding. Level instalments (元利均等):\n"
             "the instalment stays for 60 instalments whatever the rate\n"
             "does, only its split changes; at instalments 61, 121, ... it\n"
             "is reviewed: when the rate in force is not the rate it was\n"
             "set at, or the last review was capped, it becomes the level\n"
             "instalment of the balance over the months left at the rate\n"
             "in force, at most the largest whole yen not above 1.25 times\n"
             "the one before (no floor when rates fall). When a month's\n"
             "interest exceeds the instalment, it pays interest only and\n"
             "the rest is carried (未払利息) without interest. The last\n"
             "instalment (of the term, or the one whose principal reaches\n"
             "the balance) pays the balance, its interest and all carried\n"
             "interest. The bonus part follows the same rules on its own,\n"
             "reviewed every 10 bonus instalments, at the rate of month 6\n"
             "(bonus 1) or 12 (bonus 2). Equal principal (元本均等): no\n"
             "review, the interest follows the rate at once.\n"
             "With --prepay: a prepayment goes wholly to the principal;\n"
             "shorten keeps the instalment and ends the loan where it\n"
             "repays the balance at the rate in force (reviews count the\n"
             "months left to that end); reduce sets it at once as the\n"
             "level instalment of the new balance over the months left,\n"
             "and the next cap counts from it; one that repays the balance\n"
             "settles the carried interest.\n"
             "Rows end with rate (in force at the row's last instalment,\n"
             "as 2.375) and unpaid_interest (carried at the row's end);\n"
             "interest is the interest paid in the row, so payment =\n"
             "principal + interest. Yearly rows end with the last year in\n"
             "which anything is paid. Summary rows end with\n"
             "last_instalment,unpaid_settled,highest_monthly: the last\n"
             "monthly instalment, the carried interest paid with the last\n"
             "instalments, the highest monthly instalment (the all row:\n"
             "of the slots' monthly instalments of a month added up).",
     .man = ".B \\-\\-variable\n"
            "Repay the loans as variable-rate loans (変動金利): the instalment is kept five years\n"
            "(60 instalments, 10 bonus instalments) and then raised by at most 25 % (the 125 % rule);\n"
            "interest the instalment cannot pay is carried (未払利息) and settled with the last instalment.\n"
            "The plan's later rate stages are rate changes. Rows end with\n.BR rate , unpaid_interest ,\n"
            "summary rows with\n.BR last_instalment , unpaid_settled , highest_monthly .\n"
            "Graduated loans and step options are refused.\n"},
    {.name = "--rate-change",
     .value = "YEAR.MONTH=PCT",
     .use = Use::plans,
     .section = Section::variable,
     .take = take_rate_change,
     .help = "Repeatable. The rate in percent (0 to below 100, up to 6\n"
             "decimals) from the instalment of month MONTH of loan year\n"
             "YEAR (within the term) on; it holds over a plan stage's rate\n"
             "in the same month.",
     .man = ".BI \\-\\-rate\\-change \" YEAR.MONTH=PCT\"\n"
            "With\n.BR \\-\\-variable :\nthe rate from the instalment of month\n.I MONTH\nof loan year\n"
            ".I YEAR\non. May be given more than once.\n",
     .only_with = "--variable --product --lender"},
    {.name = "--rate-rise",
     .value = "PCT[:FROM_YEAR[:MAX_PCT]]",
     .use = Use::plans,
     .section = Section::variable,
     .take = take_rate_rise,
     .help = "A scenario: from month 1 of FROM_YEAR (1-35, default 2),\n"
             "and again with month 1 of every later year, the rate rises\n"
             "by PCT (above 0) on top of the rate path, never above\n"
             "MAX_PCT (a rate already above it stays); no ceiling by\n"
             "default.",
     .man = ".BI \\-\\-rate\\-rise \" PCT\\fR[\\fP:FROM_YEAR\\fR[\\fP:MAX_PCT\\fR]]\\fP\"\n"
            "With\n.BR \\-\\-variable :\nthe rate rises by\n.I PCT\nwith month 1 of\n.I FROM_YEAR\n"
            "(default 2) and of every later year, up to\n.IR MAX_PCT .\n",
     .only_with = "--variable --product --lender"},
    {.name = "--review",
     .value = "[SLOT=]5y125|5y|every|half-year",
     .use = Use::plans,
     .section = Section::variable,
     .take = take_review,
     .help = "5y125 (the default): the five-year rule and the 125 % cap;\n"
             "5y: the five-year rule without the cap; every: the\n"
             "instalment recomputed at once at every rate change, as\n"
             "several online banks do; half-year: the rate follows the\n"
             "path only on two base dates a year and is paid from the\n"
             "instalment lag_months after each, the instalment then set\n"
             "anew over the months left with no cap (a lender's row gives\n"
             "the base dates and the lag: ソニー銀行 1 May and 1\n"
             "November, 2 months, so the July and January instalments).\n"
             "With --start the base dates are calendar days; without it,\n"
             "or without a lender's row, the base dates are loan months 1\n"
             "and 7 of every loan year (every sixth month from the\n"
             "first), and without a row the lag is 0. RULE sets every\n"
             "slot's rule, a lender's row's too; SLOT=RULE (repeatable)\n"
             "that slot's, over both.",
     .man = ".BR \\-\\-review \" \\fR[\\fPSLOT=\\fR]\\fP5y125|5y|every|half\\-year\"\n"
            "The five-year rule with the 125 % cap (the default), without it, a new instalment at every rate "
            "change, or the rate of two base dates a year paid after a lag (half-year); for every slot or, with\n"
            ".IR SLOT= ,\none.\n",
     .only_with = "--variable --product --lender"},
    {.name = "--unpaid",
     .value = "end|first",
     .use = Use::plans,
     .section = Section::variable,
     .take = rule(kUnpaid, "end or first", &engine::VariableRules::unpaid),
     .help = "Carried interest: end (the default) settles it with the last\n"
             "instalment; first has each later instalment pay it before\n"
             "its principal.",
     .man = ".BR \\-\\-unpaid \" end|first\"\n"
            "Carried interest settled with the last instalment (the default), or paid first by the next ones.\n",
     .only_with = "--variable --product --lender"},
    {.name = "--product",
     .value = "SLOT=fixed|variable|fixed-period:YEARS",
     .use = Use::plans,
     .section = Section::products,
     .take = take_product,
     .help = "Repeatable: how slot SLOT (1-5) is sold, over --variable\n"
             "(every slot variable) and over a lender's row. A slot with\n"
             "neither is fixed. fixed (全期間固定): the plan's rate stages\n"
             "as entered, no review. variable (変動): the rate path as\n"
             "--variable repays it, reviewed by the slot's rule.\n"
             "fixed-period:YEARS (固定期間選択型, YEARS 1 to the term less\n"
             "1): the slot's first rate holds for YEARS years whatever the\n"
             "path says; the first instalment after them (monthly 12 x\n"
             "YEARS + 1, bonus 2 x YEARS + 1) is set anew as the level\n"
             "instalment of the balance over the instalments left at the\n"
             "path's rate then (a later plan stage, --rate-change, or a\n"
             "lender's rate after its fixed period), with no 125 % cap;\n"
             "from then on the slot's review rule applies, its five years\n"
             "counted from that instalment. A mix (ミックス) is two slots\n"
             "of two products (--product 1=fixed --product 2=variable).\n"
             "--rate-change and --rate-rise move the paths of the slots\n"
             "not fixed.\n"
             "With --product, --lender or --review SLOT=RULE, rows end\n"
             "with rate,unpaid_interest and summary rows with\n"
             "last_instalment,unpaid_settled,highest_monthly as with\n"
             "--variable (a fixed slot's rate is its stage's), then\n"
             "product,review (fixed: none; empty in the all row).",
     .man =
         ".BI \\-\\-product \" SLOT=fixed|variable|fixed\\-period:YEARS\"\n"
         "How a loan is sold: the rate stages as entered (全期間固定), a variable rate (変動), or the first rate\n"
         "for\n.I YEARS\nyears and then a variable rate (固定期間選択型), its instalment set anew without a cap when\n"
         "the fixed period ends. May be given once per loan; a mix (ミックス) is two loans of two products.\n"
         "Summary rows then end with\n.BR product , review .\n"},
    {.name = "--lender",
     .value = "SLOT=NAME[:PRODUCT]",
     .use = Use::plans,
     .section = Section::products,
     .take = take_lender,
     .help = "Repeatable: slot SLOT is lent on the row NAME or\n"
             "NAME:PRODUCT of the lenders' table (ソニー銀行,\n"
             "三菱UFJ銀行:variable; a name alone names a lender's only\n"
             "product). The row gives the slot's product, its review rule,\n"
             "the base dates and lag of a half-year review, its rule for\n"
             "carried interest, and for a fixed period with a discount\n"
             "after it (after:N) the rate from the switch: its base rate\n"
             "less that discount. --product, --review and --unpaid given\n"
             "hold over the row. An empty field is a figure not known: a\n"
             "figure the slot needs that the row does not give is an error\n"
             "saying so (give the option that sets it), but for carried\n"
             "interest and the lag a steps scenario takes, where the\n"
             "default end and a lag of 0 are taken and said. The\n"
             "plan's rate is the loan's own (the base rate less the\n"
             "discount); a rate change moves it as the index moves, the\n"
             "spread unchanged. Summary rows end with\n"
             "lender,lender_status,lender_checked,lender_assumed: the row\n"
             "as NAME:PRODUCT, its status (confirmed, or disputed or\n"
             "unconfirmed: read the row's note), the day it was checked,\n"
             "and what was taken for a figure it leaves empty.",
     .man = ".BI \\-\\-lender \" SLOT=NAME\\fR[\\fP:PRODUCT\\fR]\\fP\"\n"
            "A loan lent on a row of the lenders' table (see FILES): its product, review rule, base dates, lag and\n"
            "rule for carried interest, unless given by option. Summary rows then end with\n"
            ".BR lender , lender_status , lender_checked , lender_assumed ;\n"
            "a figure the loan needs that the row does not know is an error.\n"},
    {.name = "--lenders",
     .value = "FILE",
     .use = Use::plans,
     .section = Section::products,
     .take = file_name(&Request::lender_table),
     .help = "The lenders' table to read (also for the screening\n"
             "scenario's rate); default the installed lenders.csv. A row\n"
             "it cannot read is an error naming its line.",
     .man = ".BI \\-\\-lenders \" FILE\"\n"
            "The lenders' table to read in place of the installed one.\n",
     .only_with = "--lender --scenario"},
    {.name = "--flat35-points",
     .value = "N",
     .use = Use::plans,
     .section = Section::products,
     .take = count(0, session::kMostPoints, "a number of points from 0 to 8",
                   [](Request& o, int v) { o.flat35_points = v; }),
     .help = "【フラット35】's rate reductions (金利引下げメニュー,\n"
             "ポイント制) for the slots lent by 【フラット35】 (--lender\n"
             "SLOT=【フラット35】): each point lowers the rate by 0.25 %\n"
             "for 5 years; at most 4 points (1.00 %) count in years 1-5,\n"
             "and the points above 4 lower years 6-10 (8 points: 1.00 %\n"
             "for 10 years). Where the lowering changes (year 6 or 11) a\n"
             "rate stage begins: the instalment is set anew over the term\n"
             "left. Level loans only. Points above 4 need\n"
             "【フラット35】子育てプラス (a child under 18 or a young\n"
             "couple; from March 2026 for refinancing into 【フラット35】\n"
             "too).",
     .man = ".BI \\-\\-flat35\\-points \" N\"\n"
            "【フラット35】's points: 0.25 % off the rate per point, at most 1.00 % in years 1\\(en5, the points\n"
            "above 4 in years 6\\(en10.\n",
     .needs = "--lender"},
    // Rate scenarios and the band (cli/band.h).
    {.name = "--scenario",
     .value = "NAME",
     .use = Use::plans,
     .section = Section::band,
     .take = take_scenario,
     .help = "Repeatable. The rows (or the summary) of each scenario in\n"
             "turn, led by a scenario column naming it as given. A\n"
             "scenario moves the own rate path (its first rate, later\n"
             "stages, --rate-change, --rate-rise) of every loan sold at a\n"
             "rate that varies by the base rate's move since month 1,\n"
             "never below 0; a loan sold fixed stays as planned:\n"
             "flat: no move, the rates as planned.\n"
             "steps[:+PCT/Ny|+PCT/Nm][,from=YYYY.MM][,to=PCT]: the policy\n"
             "rate rises by PCT (default +0.25/1y) every N years or\n"
             "months, first in month 1 + the interval or in the calendar\n"
             "month from (needs --start), up to the ceiling to on the\n"
             "policy rate (against the rate history's last month; none by\n"
             "default); a loan's rate follows each rise lag_months later\n"
             "by its --lender row (a half-year review on its base dates\n"
             "and lag; no row: in the month of the rise; a row without a\n"
             "lag: 0, lender_assumed saying lag=0).\n"
             "history[:YYYY.MM]: the base rate's monthly history from that\n"
             "month, its last rate holding past the history's end; by\n"
             "default the worst 35-year window, the one whose rate rises\n"
             "most above its first month (of equal ones the earliest).\n"
             "screening[:PCT]: the rate PCT from instalment 61 (the first\n"
             "five-year review) on; by default the screening rate\n"
             "(審査金利) of the slot's --lender row, or else the highest\n"
             "of the lenders' table.\n"
             "With --tax-credit each scenario's credit rows, the credit of\n"
             "its path's year-end balances; with --summary too, summary\n"
             "rows end with net_of_credit after tax_credit_total (the all\n"
             "row: total_paid less tax_credit_total).",
     .man = ".BI \\-\\-scenario \" NAME\"\n"
            "With\n.BR \\-\\-variable ,\n.B \\-\\-product\nor\n.BR \\-\\-lender :\n"
            "the rows of a rate scenario, led by a\n.B scenario\ncolumn:\n"
            ".B flat\n(the rates as planned),\n.B steps:+0.25/1y,from=YYYY.MM,to=PCT\n"
            "(the policy rate rising by steps up to a ceiling, the base rate following it),\n"
            ".B history:YYYY.MM\n(the base rate's history from that month; by default its worst 35 years) or\n"
            ".B screening:PCT\n(a screening rate from the first review on).\nMay be given more than once.\n",
     .only_with = "--variable --product --lender",
     .not_with = "--band"},
    {.name = "--rate-history",
     .value = "FILE",
     .use = Use::plans,
     .section = Section::band,
     .take = file_name(&Request::rate_history),
     .help = "The rate history the scenarios and the band read (CSV, as\n"
             "docs/rate_history.md gives it); default the one installed,\n"
             "share/loan/rate_history.csv beside the program's bin/.",
     .man = ".BI \\-\\-rate\\-history \" FILE\"\n"
            "The base and policy rates' history the scenarios and the band read, in place of the installed one.\n",
     .only_with = "--scenario --band"},
    {.name = "--band",
     .use = Use::plans,
     .section = Section::band,
     .take = flag(&Request::band),
     .help = "The range of outcomes: every plan, each loan as it is sold,\n"
             "repaid over --paths paths of the base rate, drawn by the\n"
             "band's model (docs/band_model.md) from today's base rate\n"
             "(the rate history's last month); each path moves the loans'\n"
             "rate paths as a scenario does, through the same yen schedule\n"
             "as one plan. Path k is the same for every plan of a call.\n"
             "One row per year of the longest loan:\n"
             "year,highest_monthly_p10,highest_monthly_p50,\n"
             "highest_monthly_p90,payment_p10,payment_p50,payment_p90,\n"
             "balance_p10,balance_p50,balance_p90,unpaid_interest_p10,\n"
             "unpaid_interest_p50,unpaid_interest_p90\n"
             "(for the default percentiles). highest_monthly: the highest\n"
             "monthly instalment of the year, the loans' of a month added\n"
             "up; payment: the year's instalments; balance and\n"
             "unpaid_interest: at the year's end. Each is a nearest-rank\n"
             "percentile: the k-th smallest of the paths for k = P x\n"
             "paths / 100 rounded up (the smallest for 0).\n"
             "With --summary one row per plan:\n"
             "plan,total_p10,total_p50,total_p90,total_interest_p10,\n"
             "total_interest_p50,total_interest_p90,share_unpaid\n"
             "total: every instalment and prepayment. With --income\n"
             "peak_burden_pNN follow the totals: the highest year's\n"
             "instalments over the income, as burden_pct. share_unpaid:\n"
             "the share of paths carrying unpaid interest after any\n"
             "instalment, to 5 decimals; with --burden-limit\n"
             "share_over_limit follows it. With --tax-credit (and\n"
             "--summary) net_of_credit_pNN follow total_interest_pNN: of\n"
             "each path, total less the tax credit its year-end balances\n"
             "give, worked as --tax-credit works one plan's (the credits,\n"
             "or with the tax inputs what the taxes took; costs are not\n"
             "counted).\n"
             "With --monthly YEAR 12 rows, one per month of that year:\n"
             "year,month,payment_p10,...,balance_p10,...,\n"
             "unpaid_interest_p10,...: the month's instalments (the bonus\n"
             "instalment of months 6 and 12 included, prepayments not),\n"
             "the balance and unpaid interest after them.",
     .man = ".B \\-\\-band\n"
            "With\n.BR \\-\\-variable ,\n.B \\-\\-product\nor\n.BR \\-\\-lender :\n"
            "the percentiles of each year's highest monthly instalment, instalments, balance and unpaid interest\n"
            "over\n.BI \\-\\-paths \" N\"\n(default 1000) paths of the base rate drawn by the band's model from\n"
            ".BI \\-\\-seed \" S\"\n(default 1), at\n.BI \\-\\-percentiles \" LIST\"\n(default 10,50,90); with\n"
            ".BR \\-\\-summary ,\nof the totals and the peak burden, and the shares of paths with unpaid interest "
            "or over\n.BI \\-\\-burden\\-limit \" PCT\"\nof the income; with\n.B \\-\\-tax\\-credit\n"
            "the total net of each path's tax credit too. With\n.BI \\-\\-monthly \" YEAR\"\n"
            "the percentiles of each month of that year's instalments, balance and unpaid interest.\n",
     .only_with = "--variable --product --lender"},
    {.name = "--paths",
     .value = "N",
     .use = Use::plans,
     .section = Section::band,
     .take = count(1, engine::kMostPaths, "a number of paths from 1 to 100000", [](Request& o, int v) { o.paths = v; }),
     .help = "The band's paths, 1 to 100,000; default 1,000.",
     .only_with = "--band"},
    {.name = "--seed",
     .value = "S",
     .use = Use::plans,
     .section = Section::band,
     .take = take_seed,
     .help = "The band's seed, a whole number 0 to 18446744073709551615;\n"
             "default 1. A seed gives the same paths, and the same bytes,\n"
             "on every machine and in the browser (Philox4x32-10).",
     .only_with = "--band"},
    {.name = "--percentiles",
     .value = "LIST",
     .use = Use::plans,
     .section = Section::band,
     .take = take_percentiles,
     .help = "The band's percentiles: whole numbers 0 to 100 separated by\n"
             "commas, each once, written in rising order; default\n"
             "10,50,90.",
     .only_with = "--band"},
    {.name = "--burden-limit",
     .value = "PCT",
     .use = Use::plans,
     .section = Section::band,
     .take = number(places(4), {0, 1'000'000, true, false}, "a percentage above 0 and at most 100",
                    [](Request& o, int64_t v) { o.burden_limit_e4 = v; }),
     .help = "With --band --summary --income: share_over_limit, the share\n"
             "of paths with a year whose instalments exceed PCT of the\n"
             "income.",
     .only_with = "--band",
     .needs = "--income"},
    {.name = "--band-model",
     .value = "FILE",
     .use = Use::plans,
     .section = Section::band,
     .take = file_name(&Request::band_model),
     .help = "The band's model (CSV, as docs/band_model.md gives it);\n"
             "default the one installed, share/loan/band_model.csv.",
     .man = ".BI \\-\\-band\\-model \" FILE\"\nThe band's model of the base rate, in place of the installed one.\n",
     .only_with = "--band"},
    // The calendar, the tax credit, costs, refinancing and borrowers.
    {.name = "--tax-credit",
     .use = Use::plans,
     .section = Section::tax_credit,
     .take = flag(&Request::tax_credit),
     .help = "The mortgage tax credit (住宅ローン控除), one row per credit\n"
             "year: plan,year,year_end_balance,cap,base,credit,\n"
             "income_tax_used,resident_tax_used,unused,status,reason\n"
             "year_end_balance: all slots after the December instalment\n"
             "(the principal before the first) of the schedule paid:\n"
             "with --variable the variable-rate one, with --prepay the\n"
             "prepaid one, with --refinance the new loan's from its first\n"
             "instalment. base: the balance capped by --price and by the\n"
             "cap (借入限度額) of the table's row for the entry year and\n"
             "the home. credit: 0.7 % of the base, fractions under 100\n"
             "yen cut off, over the row's years (13 for new homes, 10 for\n"
             "existing ones and as the table says). It reduces the income\n"
             "tax first; the rest reduces the next year's resident tax by\n"
             "at most the smaller of 5 % of the taxable income and 97,500\n"
             "yen; what is left is unused (the three columns need both\n"
             "tax inputs). status: that of the table's row (confirmed,\n"
             "disputed when sources disagree, unconfirmed), with \"(as\n"
             "proposed)\" for a reform not yet law. reason: why a year has\n"
             "no credit (empty when it has one): the loan is repaid, the\n"
             "income or the floor area (--income, --total-income,\n"
             "--floor-area), a new loan over less than 10 years.\n"
             "After a refinance (借換え) the credit goes on over the years\n"
             "left on the new loan's balance, scaled by the old balance\n"
             "just before / the new loan's amount when the new loan is\n"
             "larger (never above the old balance).\n"
             "With --summary, summary rows end with tax_credit_total\n"
             "(all and borrower rows: the credits, or with the tax inputs\n"
             "what the taxes took). Conditions the tool cannot see and\n"
             "you must meet: the term is 10 years or more (a shorter one\n"
             "is refused), moving in within 6 months; without --income or\n"
             "--total-income, a total income of 2,000万 or less; without\n"
             "--floor-area, 50 m² or more. The caps are the table\n"
             "tax_credit.csv: one row per entry years, house,\n"
             "new/existing and household, each with the addresses it was\n"
             "read from, the date it was checked and its status; read it\n"
             "before relying on a row. Rows for 2022-25 follow the\n"
             "published caps, rows for 2026-30 the 2026 reform as\n"
             "proposed. A year the table does not cover is refused; a\n"
             "home it gives no credit (a cap of 0) has one row of the\n"
             "entry year saying so.",
     .man = ".B \\-\\-tax\\-credit\n"
            "The mortgage tax credit (住宅ローン控除) of each credit year:\n"
            ".BR plan,\\:year,\\:year_end_balance,\\:cap,\\:base,\\:credit,\\:income_tax_used,\\:resident_tax_used,"
            "\\:unused,\\:status,\\:reason .\n"
            "The year-end balance of all loans as they are paid (variable, prepaid or refinanced), capped by the\n"
            "price and the cap of the table's row, times 0.7 %, fractions under 100 yen cut off; income tax first,\n"
            "then the next year's resident tax up to the smaller of 5 % of the taxable income and 97,500 yen.\n"
            "After a refinance the new loan's balance counts, scaled by the old balance just before it over the\n"
            "new loan's amount when that is larger.\n"
            "A year without credit says why. Needs\n.BR \\-\\-start ;\n"
            "a term under 10 years is refused. The caps are read from\n.IR tax_credit.csv ,\n"
            "whose rows name their sources (see FILES).\n",
     .not_with = "--monthly",
     .needs = "--start"},
    {.name = "--entry",
     .value = "YEAR",
     .use = Use::plans,
     .section = Section::tax_credit,
     .take = count(1900, 2199, "a year of moving in", [](Request& o, int v) { o.credit.entry_year = v; }),
     .help = "The year of moving in (入居年); default the start's year.",
     .man = ".BI \\-\\-entry \" YEAR\"\nThe year of moving in; default the year of\n.BR \\-\\-start .\n",
     .only_with = "--tax-credit"},
    {.name = "--house",
     .value = "certified|zeh|energy|resale-energy|other",
     .use = Use::plans,
     .section = Section::tax_credit,
     .take = take_house,
     .help = "認定住宅 (長期優良・低炭素), ZEH水準省エネ住宅,\n"
             "省エネ基準適合住宅, resale-energy: a 省エネ基準適合 home\n"
             "bought from the dealer who renovated it (買取再販; a new\n"
             "home's rows: from 2028 it keeps a cap new homes lose), or\n"
             "その他 (the default).",
     .man = ".BR \\-\\-house \" certified|zeh|energy|resale\\-energy|other\"\n"
            "認定住宅 (長期優良・低炭素), ZEH水準, 省エネ基準適合, 買取再販 省エネ基準適合 (a new home's rows) or "
            "その他 (the default).\n",
     .only_with = "--tax-credit"},
    {.name = "--existing",
     .use = Use::plans,
     .section = Section::tax_credit,
     .take = [](std::string_view, const std::string&, Request& o) -> Outcome {
       o.credit.existing = true;
       return std::nullopt;
     },
     .help = "An existing home (中古); default new.",
     .man = ".B \\-\\-existing\nAn existing home (中古住宅).\n",
     .only_with = "--tax-credit"},
    {.name = "--household",
     .value = "family|other",
     .use = Use::plans,
     .section = Section::tax_credit,
     .take = take_household,
     .help = "family: 子育て世帯・若者夫婦世帯 (a dependant under 19, or\n"
             "the borrower or spouse under 40, on 31 December of the\n"
             "entry year); default other.",
     .man = ".BR \\-\\-household \" family|other\"\n"
            "子育て世帯・若者夫婦世帯 (a dependant under 19, or the borrower or spouse under 40 on 31 December\n"
            "of the entry year), or not (the default).\n",
     .only_with = "--tax-credit"},
    {.name = "--confirmed",
     .value = "YYYY-MM-DD",
     .use = Use::plans,
     .section = Section::tax_credit,
     .take = take_confirmed,
     .help = "The day the building was confirmed (建築確認): rows that\n"
             "hold only for a building confirmed by a date (その他 homes\n"
             "of 2024-25 confirmed by 2023-12-31) then apply.",
     .man = ".BI \\-\\-confirmed \" YYYY-MM-DD\"\n"
            "The day of the building confirmation (建築確認), for the rows that depend on it.\n",
     .only_with = "--tax-credit"},
    {.name = "--price",
     .value = "MAN",
     .use = Use::plans,
     .section = Section::tax_credit,
     // The refusal names the limit, as the income's does.
     .take = number(man_amount, kIncome, "a price in 万 above 0 and at most 100000000",
                    [](Request& o, int64_t v) { o.credit.price_yen = v; }),
     .help = "The price (取得対価) in 万, or with its unit; the base is\n"
             "never above it.",
     .man = ".BI \\-\\-price \" MAN\"\nThe price of the home (取得対価); the base is never above it.\n",
     .only_with = "--tax-credit"},
    {.name = "--floor-area",
     .value = "M2",
     .use = Use::plans,
     .section = Section::tax_credit,
     .take = number(places(2), {0, 1'000'000, true, false}, "a floor area in m² above 0 and at most 10000",
                    [](Request& o, int64_t v) { o.credit.floor_area = v; }),
     .help = "The floor area (床面積, as registered) in m², up to 2\n"
             "decimals. Under 40: no credit. 40 to under 50: a year whose\n"
             "total income is above 1,000万 has no credit (so an income\n"
             "is needed); entered 2022-25 only a new home whose building\n"
             "was confirmed (--confirmed) by the end of 2023 (entered\n"
             "2022-23), 2024 or 2025; from 2026 existing homes too, and a\n"
             "family household has the other households' cap (the\n"
             "add-on needs 50 m²). Default: 50 m² or more.",
     .man = ".BI \\-\\-floor\\-area \" M2\"\n"
            "The floor area: under 40 m² no credit; under 50 m² no credit in a year above 1,000万 of total income,\n"
            "and before 2026 only for a new home confirmed in time; from 2026 no family add-on.\n",
     .only_with = "--tax-credit"},
    {.name = "--total-income",
     .value = "[NAME=]MAN",
     .use = Use::plans,
     .section = Section::tax_credit,
     .take = take_total_income,
     .help = "合計所得金額 of every credit year in 万 (or with its unit),\n"
             "of borrower NAME when given; over --income's salary. Shown\n"
             "as total_income; a year above 2,000万 has no credit.",
     .man = ".BI \\-\\-total\\-income \" \\fR[\\fPNAME=\\fR]\\fPMAN\"\n"
            "The total income (合計所得金額) of each credit year (of borrower\n.IR NAME );\n"
            "above 2,000万 a year has no credit.\n",
     .only_with = "--tax-credit"},
    {.name = "--income-tax",
     .value = "[NAME=]YEN",
     .use = Use::plans,
     .section = Section::tax_credit,
     .take = tax(&Request::Taxes::income_tax),
     .help = "所得税 of each credit year, of borrower NAME when given.",
     .man = ".BI \\-\\-income\\-tax \" \\fR[\\fPNAME=\\fR]\\fPYEN\"\n"
            "The income tax of each credit year (of borrower\n.IR NAME );\n"
            "with\n.B \\-\\-taxable\\-income\nit fills the last three columns.\n",
     .only_with = "--tax-credit",
     .needs = "--taxable-income"},
    {.name = "--taxable-income",
     .value = "[NAME=]YEN",
     .use = Use::plans,
     .section = Section::tax_credit,
     .take = tax(&Request::Taxes::taxable_income),
     .help = "課税総所得金額等, for the resident tax's 5 % limit.",
     .man = ".BI \\-\\-taxable\\-income \" \\fR[\\fPNAME=\\fR]\\fPYEN\"\n"
            "The taxable income (課税総所得金額等), for the resident tax's limit.\n",
     .only_with = "--tax-credit",
     .needs = "--income-tax"},
    {.name = "--credit-table",
     .value = "FILE",
     .use = Use::plans,
     .section = Section::tax_credit,
     .take = file_name(&Request::credit_table),
     .help = "The cap table to read; default the installed tax_credit.csv.\n"
             "A row it cannot read is an error naming its line.",
     .man = ".BI \\-\\-credit\\-table \" FILE\"\n"
            "The cap table to read in place of the installed one; a malformed row is an error naming its line.\n",
     .only_with = "--tax-credit"},
    {.name = "--fee",
     .value = "PCT%|YEN",
     .use = Use::plans,
     .section = Section::costs,
     .take = take_fee,
     .help = "The fee (事務手数料) of each loan: a share of its amount,\n"
             "truncated to the yen (2.2%), or an amount (33000).\n"
             "Cost options add to summary rows: fees,guarantee,\n"
             "insurance,total_cost,effective_rate. total_cost: every\n"
             "instalment and prepayment plus the fee and guarantee paid up\n"
             "front. effective_rate (実質年率): the yearly rate, 3\n"
             "decimals, at which the instalments (discounted a month at\n"
             "rate / 1200, a half-year at rate / 200) are worth the loan\n"
             "less what was paid up front. total_paid and first-year\n"
             "figures include the add-ons; total_interest is that of the\n"
             "loan without them.",
     .man = ".BI \\-\\-fee \" PCT%|YEN\"\n"
            "The fee of each loan (事務手数料), a share of it or an amount. Summary rows then end with\n"
            ".BR fees,\\:guarantee,\\:insurance,\\:total_cost,\\:effective_rate\n"
            "(実質年率, three decimals).\n",
     .only_with = "--summary",
     .not_with = "--variable --product --lender"},
    {.name = "--guarantee",
     .value = "YEN|+PCT",
     .use = Use::plans,
     .section = Section::costs,
     .take = take_guarantee,
     .help = "The guarantee (保証料) of each loan: a lump sum, or +PCT on\n"
             "the rate of every stage (+0.2); then guarantee is what\n"
             "the add-on adds to the instalments.",
     .man = ".BI \\-\\-guarantee \" YEN|+PCT\"\n"
            "The guarantee fee (保証料): a lump sum, or an add-on to the rate.\n",
     .only_with = "--summary",
     .not_with = "--variable --product --lender"},
    {.name = "--insurance",
     .value = "+PCT",
     .use = Use::plans,
     .section = Section::costs,
     .take = take_insurance,
     .help = "Life-insurance add-ons (団信: がん, 3大疾病) on the rate of\n"
             "every stage; insurance is what they add on top of the\n"
             "guarantee's add-on. Add-ons take level and equal-principal\n"
             "loans.",
     .man = ".BI \\-\\-insurance \" +PCT\"\n"
            "Life-insurance add-ons (団信) on the rate, shown apart from the interest.\n",
     .only_with = "--summary",
     .not_with = "--variable --product --lender"},
    {.name = "--financed",
     .use = Use::plans,
     .section = Section::costs,
     .take = [](std::string_view, const std::string&, Request& o) -> Outcome {
       o.cost.financed = true;
       return std::nullopt;
     },
     .help = "The fee and a lump-sum guarantee are borrowed: added to the\n"
             "loan's monthly part (its bonus part when it has none); the\n"
             "money received is then the loan as planned.",
     .man = ".B \\-\\-financed\nThe fee and a lump-sum guarantee are added to the loan.\n",
     .only_with = "--summary",
     .not_with = "--variable --product --lender"},
    {.name = "--refinance",
     .value = "YYYY.MM",
     .use = Use::plans,
     .section = Section::refinance,
     .take = take_refinance,
     .help = "Refinancing (借り換え), one row per slot: plan,slot,balance,\n"
             "old_instalment,old_remaining,new_instalment,new_total,\n"
             "costs,saving,break_even_month\n"
             "The new loan takes over the balance of both parts left\n"
             "before the instalments of that month and pays its first\n"
             "level monthly instalment then, over the months the old\n"
             "loan has left unless --new-years says otherwise.\n"
             "old_remaining: all the old loan pays from that month.\n"
             "saving = old_remaining - (new_total + costs).\n"
             "break_even_month compares payments only (not the interest\n"
             "or the balance left, nor the tax credit): the first month,\n"
             "counted from 1 = the refinance month, by whose end the\n"
             "payments saved cover the costs paid in cash; empty when they\n"
             "never do, or when no costs are paid in cash and the new\n"
             "payments never exceed the old (nothing to recover).\n"
             "With --tax-credit the rows are the credit's, over the\n"
             "refinanced loans.",
     .man = ".BI \\-\\-refinance \" YYYY.MM\"\n"
            "Refinance (借り換え) each loan in that month at\n.BI \\-\\-new\\-rate \" PCT\"\n"
            "(over\n.BI \\-\\-new\\-years \" N\"\nor the months left) with\n.BI \\-\\-costs \" YEN\"\n"
            "; one row per loan:\n"
            ".BR plan,\\:slot,\\:balance,\\:old_instalment,\\:old_remaining,\\:new_instalment,\\:new_total,"
            "\\:costs,\\:saving,\\:break_even_month .\n",
     .not_with = "--summary --monthly --variable --product --lender",
     .needs = "--start --new-rate"},
    {.name = "--new-rate",
     .value = "PCT",
     .use = Use::plans,
     .section = Section::refinance,
     .take = number(places(6), kRateBounds, "a yearly rate in percent from 0 to below 100",
                    [](Request& o, int64_t v) { o.new_rate = rate_value(v); }),
     .help = "The new loan's yearly rate.",
     .only_with = "--refinance"},
    {.name = "--new-years",
     .value = "N",
     .use = Use::plans,
     .section = Section::refinance,
     .take = count(1, 50, "a term of 1 to 50 years", [](Request& o, int v) { o.new_years = v; }),
     .help = "The new loan's term; default the months the old one has\n"
             "left.",
     .only_with = "--refinance"},
    {.name = "--costs",
     .value = "YEN",
     .use = Use::plans,
     .section = Section::refinance,
     .take = number([](std::string_view s) { return amount(s, Unit::yen); }, {0, kLargestIncome, false, false},
                    "an amount of 0 or more", [](Request& o, int64_t v) { o.refinance_costs = v; }),
     .help = "What refinancing costs (fees, guarantee, registration),\n"
             "of each loan; default 0.",
     .only_with = "--refinance"},
    {.name = "--financed-costs",
     .use = Use::plans,
     .section = Section::refinance,
     .take = flag(&Request::financed_costs),
     .help = "The costs are added to the new loan (as lenders often\n"
             "offer) instead of paid in cash: new_total repays them,\n"
             "saving = old_remaining - new_total, and break_even_month\n"
             "counts from no cash costs.",
     .man = ".B \\-\\-financed\\-costs\nThe refinancing costs are borrowed with the new loan.\n",
     .only_with = "--refinance"},
    {.name = "--borrower",
     .value = "SLOT=NAME[:INCOME_MAN]",
     .use = Use::plans,
     .section = Section::borrowers,
     .take = take_borrower,
     .help = "Repeatable. Tags a slot as NAME's (ペアローン). Rows then\n"
             "have a borrower column; --summary adds a row per borrower\n"
             "(slot: their slots joined by +) whose burden_pct is on\n"
             "their income; slot and all rows' is on --income or else on\n"
             "the borrowers' incomes together (収入合算). --tax-credit\n"
             "gives each borrower's credit from their own slots, against\n"
             "a cap of their own and the limits of their own income.",
     .man = ".BI \\-\\-borrower \" SLOT=NAME\\fR[\\fP:INCOME_MAN\\fR]\\fP\"\n"
            "Tags a loan as a borrower's (ペアローン, 収入合算): summary rows per borrower, a credit per borrower.\n",
     .only_with = "--summary --tax-credit",
     .not_with = "--variable --product --lender"},
    {.name = "--share",
     .value = "NAME=PCT",
     .use = Use::plans,
     .section = Section::borrowers,
     .take = take_share,
     .help = "Repeatable. NAME's share of a joint loan (連帯債務): their\n"
             "credit is on that share of all slots' balances and of the\n"
             "price. The shares add up to 100 or less.",
     .man = ".BI \\-\\-share \" NAME=PCT\"\n"
            "A borrower's share of a joint loan (連帯債務) for the tax credit.\n",
     .only_with = "--tax-credit",
     // A pair loan's slots and a joint loan's shares are two ways of splitting: one would be dropped.
     .not_with = "--borrower"},
    {.name = "--borrowable",
     .value = "INCOME_MAN",
     .use = Use::borrowable,
     .section = Section::borrowable,
     .take = number(man_amount, kIncome, kIncomeTakes,
                    [](Request& o, int64_t v) {
                      o.borrowable = true;
                      o.query.income_yen = v;
                      o.income_text = decimal_text(v, 4);
                    }),
     .help = "Annual income in 万 (above 0, up to 4 decimals). Prints\n"
             "one row income,ratio,rate,years,annual_limit,\n"
             "monthly_instalment,bonus_instalment,amount: the largest\n"
             "loan in whole 万 (printed in yen) whose level instalments\n"
             "keep 12 x monthly + 2 x bonus within annual_limit = income\n"
             "x ratio, truncated to the yen, less --debts (not below 0).",
     .man = ".BI \\-\\-borrowable \" INCOME_MAN\"\n"
            "Print the largest loan, in whole 万, whose level instalments at\n.BI \\-\\-rate \" PCT\"\nover\n"
            ".BI \\-\\-years \" N\"\nkeep the annual repayment within\n.BI \\-\\-ratio \" PCT\"\n"
            "of the income (借入可能額; \\fB\\-\\-ratio auto\\fP: 30 % under 400万, 35 % from 400万),\nless\n"
            ".BI \\-\\-debts \" AMOUNT\"\nof other loans' annual repayments;\n.BI \\-\\-bonus\\-share \" PCT\"\n"
            "repays that share by half-yearly bonus instalments.\nOne row with a header:\n"
            ".BR income , ratio , rate , years , annual_limit , monthly_instalment ,\n"
            ".BR bonus_instalment , amount\n(the money columns, the amount too, in yen).\n",
     .selects = true},
    {.name = "--ratio",
     .value = "PCT|auto",
     .use = Use::borrowable,
     .section = Section::borrowable,
     .take = take_ratio,
     .help = "Burden limit in percent: above 0, at most 100; auto is\n"
             "30 for an income under 400万 and 35 from 400万, as the\n"
             "public fixed-rate lenders screen.",
     .required = true},
    {.name = "--rate",
     .value = "PCT",
     .use = Use::borrowable,
     .section = Section::borrowable,
     .take = number(places(6), kRateBounds, "a yearly rate in percent from 0 to below 100",
                    [](Request& o, int64_t v) {
                      o.rate_text = decimal_text(v, 6);
                      o.query.rate = rate_value(v);  // the same double a plan file's rate of this text gives
                    }),
     .help = "Screening rate in percent a year, 0 to below 100:\n"
             "PCT / 1200 a month for monthly instalments, PCT / 200 a\n"
             "half-year for bonus instalments.",
     .required = true},
    {.name = "--years",
     .value = "N",
     .use = Use::borrowable,
     .section = Section::borrowable,
     .take = count(1, 50, "a term of 1 to 50 years", [](Request& o, int v) { o.query.years = v; }),
     .help = "Term: 1 to 50 years.",
     .required = true},
    {.name = "--bonus-share",
     .value = "PCT",
     .use = Use::borrowable,
     .section = Section::borrowable,
     .take = number(places(4), {0, 1'000'000, false, false}, "a percentage from 0 to 100",
                    [](Request& o, int64_t v) { o.query.bonus_share_e4 = v; }),
     .help = "Share of the loan repaid by half-yearly bonus instalments\n"
             "(2 a year), 0 to 100, default 0; that share of the loan is\n"
             "truncated to the yen, the rest is repaid monthly."},
    {.name = "--debts",
     .value = "AMOUNT",
     .use = Use::borrowable,
     .section = Section::borrowable,
     .take = take_debts,
     .help = "Other loans' annual repayments, inside the same limit:\n"
             "yen, or 万 with the suffix 万 or man; default 0."},
    {.name = "--age",
     .value = "N",
     .use = Use::borrowable,
     .section = Section::borrowable,
     .take = count(0, 120, "an age of 0 to 120", [](Request& o, int v) { o.age = v; }),
     .help = "The borrower's age: the term is cut to end by --end-age\n"
             "(years = the smaller of --years and end age - age); the\n"
             "years column shows the term used.",
     .man = ".BI \\-\\-age \" N\"\n"
            "The borrower's age; the term is cut so that the loan ends by\n.BI \\-\\-end\\-age \" N\"\n"
            "(default 80).\n"},
    {.name = "--end-age",
     .value = "N",
     .use = Use::borrowable,
     .section = Section::borrowable,
     .take = count(1, 120, "an age of 1 to 120", [](Request& o, int v) { o.end_age = v; }),
     .help = "The age by which the loan ends (完済時年齢); default 80.",
     .only_with = "--age"},
    // The search for the cheapest plans (cli/optimise.h, docs/optimise.md).
    {.name = "--optimise",
     .use = Use::plans,
     .section = Section::optimise,
     .take = flag(&Request::optimise),
     .help = "Search the plans of a grid for the cheapest that meet the\n"
             "limits: each candidate lender (--candidate) lending the need\n"
             "alone or, with a fixed share, beside a fixed-rate one; each\n"
             "term (--terms), bonus share (--bonus-shares), fixed share\n"
             "(--fixed-shares) and prepayment year (--prepay-years, the\n"
             "savings prepaid with month 1 of the year, shortening the\n"
             "part lent at the higher rate today). Every plan is repaid by\n"
             "the same yen schedule as one plan over the scenario set:\n"
             "the --scenario paths, then the --band paths (--paths,\n"
             "--seed); neither: today's rates. A plan passes the lenders'\n"
             "screening (each part at its row's screening rate, all the\n"
             "instalments within each row's burden band), ends by\n"
             "--end-age (with --age), and keeps its instalments within\n"
             "--burden-limit of the income (default: the parts' rows'\n"
             "bands) on all but --risk of the paths. The search is exact\n"
             "over the grid. Reads no plan file.",
     .man = ".B \\-\\-optimise\n"
            "Search a grid of lenders, terms, bonus shares, fixed shares and prepayment years for the cheapest "
            "plans that pass the lenders' screening and keep the burden within the limit on all but\n"
            ".BI \\-\\-risk \" PCT\"\nof the paths; one row per plan found, cheapest first.\n"},
    {.name = "--need",
     .value = "MAN",
     .use = Use::plans,
     .section = Section::optimise,
     .take = take_need,
     .help = "The amount to borrow, in whole 万 (or with its unit).",
     .only_with = "--optimise"},
    {.name = "--savings",
     .value = "MAN",
     .use = Use::plans,
     .section = Section::optimise,
     .take = take_savings,
     .help = "Cash for the prepayment, in whole 万; default none (no\n"
             "prepayment).",
     .only_with = "--optimise"},
    {.name = "--candidate",
     .value = "LENDER[:PRODUCT][=PCT]",
     .use = Use::plans,
     .section = Section::optimise,
     .take = take_candidate,
     .help = "Repeatable. A row of the lenders' table the search may lend\n"
             "from, sold as --lender sells a slot, at PCT a year today\n"
             "(default: the row's base rate less a discount for the whole\n"
             "term, when it gives both). Default: every confirmed row that\n"
             "gives its rate.",
     .only_with = "--optimise"},
    {.name = "--terms",
     .value = "LIST",
     .use = Use::plans,
     .section = Section::optimise,
     .take = take_terms,
     .help = "The terms in years (1-35): N, A-B or A-B/STEP separated by\n"
             "commas; default 20,25,30,35.",
     .only_with = "--optimise"},
    {.name = "--bonus-shares",
     .value = "LIST",
     .use = Use::plans,
     .section = Section::optimise,
     .take = take_bonus_shares,
     .help = "The shares of each part repaid by bonus instalments, percent\n"
             "(0-50), as --terms; default 0.",
     .only_with = "--optimise"},
    {.name = "--fixed-shares",
     .value = "LIST",
     .use = Use::plans,
     .section = Section::optimise,
     .take = take_fixed_shares,
     .help = "The shares of the need lent at a fixed rate, percent (0-100,\n"
             "to whole 万), as --terms; default 0.",
     .only_with = "--optimise"},
    {.name = "--prepay-years",
     .value = "LIST",
     .use = Use::plans,
     .section = Section::optimise,
     .take = take_prepay_years,
     .help = "The loan years of the prepayment (1-35), as --terms; default\n"
             "5-20 with --savings.",
     .only_with = "--optimise"},
    {.name = "--objective",
     .value = "mean|p90",
     .use = Use::plans,
     .section = Section::optimise,
     .take = take_objective,
     .help = "What is made least: the mean total over the paths (the\n"
             "default) or its 90th percentile.",
     .only_with = "--optimise"},
    {.name = "--risk",
     .value = "PCT",
     .use = Use::plans,
     .section = Section::optimise,
     .take = number(places(4), {0, 1'000'000, false, false}, "a percentage from 0 to 100",
                    [](Request& o, int64_t v) { o.ask.risk_e4 = v; }),
     .help = "The share of paths allowed a year above the burden limit;\n"
             "default 10.",
     .only_with = "--optimise"},
    {.name = "--top",
     .value = "N",
     .use = Use::plans,
     .section = Section::optimise,
     .take = count(1, 1000, "a number of plans from 1 to 1000", [](Request& o, int v) { o.ask.top = v; }),
     .help = "The plans listed, 1-1000; default 5 (fewer when fewer meet\n"
             "the limits).",
     .only_with = "--optimise"},
    {.name = "--jobs",
     .value = "N",
     .use = Use::plans,
     .section = Section::optimise,
     .take = count(1, 256, "a number of threads from 1 to 256", [](Request& o, int v) { o.ask.jobs = v; }),
     .help = "Threads over the paths, 1-256; default the machine's cores.\n"
             "The rows are the same whatever the number.",
     .only_with = "--optimise"},
    {.name = "--write-best",
     .value = "FILE",
     .use = Use::plans,
     .section = Section::optimise,
     .take = [](std::string_view name, const std::string& value, Request& o) -> Outcome {
       if (value.empty()) return refused(name, "a file name", value);
       o.ask.write_best = value;
       return std::nullopt;
     },
     .help = "Writes the best plan as a plan file: to a name ending in\n"
             ".json a JSON plan (its parts as loans 1 and 2, each lent on\n"
             "its row, the prepayment on its part, the run's settings),\n"
             "else a .LON record, refused when the plan prepays.",
     .only_with = "--optimise"},
    {.name = "--allow-none",
     .use = Use::plans,
     .section = Section::optimise,
     .take = [](std::string_view, const std::string&, Request& o) -> Outcome {
       o.ask.allow_none = true;
       return std::nullopt;
     },
     .help = "A grid that leaves no plan is one row, its binding saying\n"
             "which constraint left none, and status 0 (default: refused).",
     .only_with = "--optimise"},
    {.name = "--help",
     .short_name = "-h",
     .use = Use::any,
     .section = Section::general,
     .help = "This text.",
     .man = ".BR \\-h \", \" \\-\\-help\nShow the options and exit.\n"},
    {.name = "--version",
     .use = Use::any,
     .section = Section::general,
     .help = "The version.",
     .man = ".B \\-\\-version\nShow the version and exit.\n"},
};

// The option of that name that the parser takes, if any.
const Option* find(std::string_view name) {
  for (const Option& opt : kOptions) {
    if (opt.name == name && opt.take) return &opt;
  }
  return nullptr;
}

// The option whose giving selects a use.
std::string_view selector(Use use) {
  for (const Option& opt : kOptions) {
    if (opt.use == use && opt.selects) return opt.name;
  }
  return {};
}

// The names of a list of options separated by spaces.
std::vector<std::string_view> names(std::string_view list) {
  std::vector<std::string_view> out;
  while (!list.empty()) {
    const size_t space = std::min(list.find(' '), list.size());
    if (space != 0) out.push_back(list.substr(0, space));
    list.remove_prefix(std::min(space + 1, list.size()));
  }
  return out;
}

// The shares of a joint loan add up to at most 100 %.
Outcome shares(const Request& o) {
  int64_t total = 0;
  for (const engine::Borrower& b : o.borrowers) total += b.share_e4;
  if (total > 1'000'000) return Failure{"--share: the shares add up to " + decimal_text(total, 4) + " %, above 100"};
  return std::nullopt;
}

// Options that belong to another use, or that need or exclude another option.
Outcome combinations(const Request& o) {
  if (o.optimise) return optimise_combinations(o);
  const Use use = o.borrowable ? Use::borrowable : Use::plans;
  for (const Option& opt : kOptions) {
    if (opt.use == Use::any || opt.use == use || !o.has(opt.name)) continue;
    if (use == Use::borrowable)
      return Failure{std::string(opt.name) + " cannot be used with " + std::string(selector(use))};
    if (!opt.selects) return Failure{std::string(opt.name) + " is used only with " + std::string(selector(opt.use))};
  }
  if (use == Use::borrowable && !o.files.empty()) {
    return Failure{std::string(selector(use)) + " reads no plan file, but '" + message_field(o.files.front()) +
                   "' was given"};
  }
  for (const Option& opt : kOptions) {
    if (opt.use == use && opt.required && !o.has(opt.name)) {
      return Failure{std::string(selector(use)) + " needs " + std::string(opt.name) + "; " + kUsage};
    }
  }
  if (use == Use::plans && o.files.empty()) return Failure{kUsage, "usage"};
  for (const Option& opt : kOptions) {
    if (opt.only_with.empty() || !o.has(opt.name)) continue;
    const std::vector<std::string_view> any = names(opt.only_with);
    if (std::none_of(any.begin(), any.end(), [&](std::string_view n) { return o.has(n); })) {
      std::string list;
      for (size_t n = 0; n < any.size(); ++n) list += (n == 0 ? "" : " or ") + std::string(any[n]);
      return Failure{std::string(opt.name) + " is used only with " + list};
    }
  }
  for (const Option& opt : kOptions) {
    if (!o.has(opt.name)) continue;
    for (const std::string_view other : names(opt.not_with)) {
      if (o.has(other))
        return Failure{std::string(opt.name) + " and " + std::string(other) + " cannot be used together"};
    }
    for (const std::string_view needed : names(opt.needs)) {
      if (!o.has(needed)) return Failure{std::string(opt.name) + " needs " + std::string(needed)};
    }
  }
  if (auto f = band_combinations(o)) return f;
  return shares(o);
}

}  // namespace

std::span<const Option> options() { return kOptions; }

std::vector<std::string_view> option_names(std::string_view list) { return names(list); }

Outcome parse(const std::vector<std::string>& args, Request& o) {
  if (auto f = read_arguments(args, o)) return f;
  if (o.help) return std::nullopt;
  return check_arguments(o);
}

Outcome read_arguments(const std::vector<std::string>& args, Request& o) {
  if (std::find(args.begin(), args.end(), "--help") != args.end() ||
      std::find(args.begin(), args.end(), "-h") != args.end()) {
    o.help = true;
    return std::nullopt;
  }
  for (size_t n = 0; n < args.size(); ++n) {
    if (args[n].rfind("--", 0) != 0) {
      // "100 万" gives two arguments; the unit alone is no file, and reading the amount without it would mislead.
      if (is_lone_unit(args[n])) {
        const bool after_number =
            n > 0 && !args[n - 1].empty() && std::isdigit(static_cast<unsigned char>(args[n - 1].back()));
        return Failure{"'" + args[n] + "' stands alone: write an amount and its unit together, as " +
                           message_field((after_number ? args[n - 1] : std::string("100")) + args[n]),
                       "lone_unit"};
      }
      o.files.push_back(args[n]);
      continue;
    }
    std::string name = args[n];
    std::string value;
    const size_t eq = name.find('=');
    const bool has_value = eq != std::string::npos;
    if (has_value) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    const Option* opt = find(name);
    if (opt == nullptr)
      return Failure{"unknown option " + message_field(args[n]) + "; " + kUsage, "unknown_option", name};
    if (opt->value.empty()) {
      if (has_value) return Failure{name + " takes no value", "takes_no_value", name};
    } else if (!has_value) {
      if (n + 1 >= args.size()) return Failure{name + " needs a value; " + kUsage, "needs_value", name};
      value = args[++n];
    }
    o.given.push_back(opt->name);
    if (auto f = opt->take(opt->name, value, o)) {
      // Every refusal of a value names its option, for the faces that word it themselves.
      if (f->option.empty()) f->option = opt->name;
      if (f->code.empty()) f->code = "refused";
      return f;
    }
  }
  return std::nullopt;
}

Outcome check_arguments(const Request& o) {
  if (auto f = combinations(o)) {
    if (f->code.empty()) f->code = "combination";
    // The option the message opens with ("--paths is used only with --band").
    if (f->option.empty() && f->reason.rfind("--", 0) == 0)
      f->option = f->reason.substr(0, f->reason.find_first_of(" :"));
    return f;
  }
  return std::nullopt;
}

}  // namespace cli
