// SPDX-License-Identifier: GPL-2.0-or-later
// The JSON plan: read into a .LON's text and the settings' options, and written from the plan in memory.
#include "plan/plan_json.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <span>

#include "plan/plan.h"

namespace plan {

namespace {

// How a setting's field is given: one value (a string, or a number as its text), a switch
// (true: given, false: not), or a list of values (the option repeated).
enum class Takes { value, flag, list };

struct SettingField {
  std::string_view name;  // the member's name in its object
  std::string_view option;
  Takes takes;
  char mark = '=';  // a loan's setting: what follows the slot in the option's value (SLOT=VALUE)
};

// The plan-wide settings, in the order they are read and written.
constexpr SettingField kTopSettings[] = {
    {"start", "--start", Takes::value},
    {"income", "--income", Takes::value},
    {"first_year", "--first-year", Takes::value},
    {"rounding", "--rounding", Takes::value},
    {"prepayments", "--prepay", Takes::list},
    {"variable", "--variable", Takes::flag},
    {"rate_changes", "--rate-change", Takes::list},
    {"rate_rise", "--rate-rise", Takes::value},
    {"review", "--review", Takes::value},
    {"unpaid", "--unpaid", Takes::value},
    {"flat35_points", "--flat35-points", Takes::value},
    {"shares", "--share", Takes::list},
    {"scenarios", "--scenario", Takes::list},
};
// The settings of a loan: the option's value is "SLOT=VALUE" (a prepayment's "SLOT:VALUE").
constexpr SettingField kLoanSettings[] = {
    {"product", "--product", Takes::value},        {"lender", "--lender", Takes::value},
    {"review", "--review", Takes::value},          {"borrower", "--borrower", Takes::value},
    {"prepayments", "--prepay", Takes::list, ':'},
};
constexpr SettingField kTaxSettings[] = {
    {"entry", "--entry", Takes::value},           {"house", "--house", Takes::value},
    {"existing", "--existing", Takes::flag},      {"household", "--household", Takes::value},
    {"confirmed", "--confirmed", Takes::value},   {"price", "--price", Takes::value},
    {"floor_area", "--floor-area", Takes::value}, {"total_income", "--total-income", Takes::list},
    {"income_tax", "--income-tax", Takes::list},  {"taxable_income", "--taxable-income", Takes::list},
};
constexpr SettingField kCostSettings[] = {
    {"fee", "--fee", Takes::value},
    {"guarantee", "--guarantee", Takes::value},
    {"insurance", "--insurance", Takes::value},
    {"financed", "--financed", Takes::flag},
};
constexpr SettingField kRefinanceSettings[] = {
    {"month", "--refinance", Takes::value},
    {"new_rate", "--new-rate", Takes::value},
    {"new_years", "--new-years", Takes::value},
    {"costs", "--costs", Takes::value},
    {"financed_costs", "--financed-costs", Takes::flag},
};
constexpr SettingField kBandSettings[] = {
    {"paths", "--paths", Takes::value},
    {"seed", "--seed", Takes::value},
    {"percentiles", "--percentiles", Takes::value},
    {"burden_limit", "--burden-limit", Takes::value},
};

struct Section {
  std::string_view name;
  std::span<const SettingField> fields;  // empty: any name, the option of the same name (optimise)
};
const Section kSections[] = {
    {"tax", kTaxSettings},   {"costs", kCostSettings}, {"refinance", kRefinanceSettings},
    {"band", kBandSettings}, {"optimise", {}},
};

constexpr std::array<std::string_view, 3> kMethods = {"level", "equal_principal", "graduated"};
constexpr std::array<std::string_view, 3> kSteps = {"none", "step", "yutori"};

struct Failed {
  PlanJsonError error;
};

[[noreturn]] void fail(const std::string& field, const std::string& why) { throw Failed{{field, field + ": " + why}}; }

void expect(const Json& v, Json::Kind kind, const std::string& field) {
  if (v.kind != kind) fail(field, "is " + std::string(kind_name(v.kind)) + ", not " + std::string(kind_name(kind)));
}

// A member name the object may hold: any other is refused, so a misspelt field is never ignored.
void known_members(const Json& v, std::span<const std::string_view> names, const std::string& field) {
  for (const auto& [name, value] : v.members) {
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      // A name that is no word is shown in its quotes: "" names a member too.
      const bool word =
          !name.empty() && name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") ==
                               std::string::npos;
      const std::string shown = word ? name : json_string(name);
      fail(field.empty() ? shown : field + "." + shown, "is no field of " + (field.empty() ? "a plan" : field));
    }
  }
}

// A number as a .LON holds it: no exponent, at most 6 decimals.
std::string plain_decimal(const Json& v, const std::string& field) {
  expect(v, Json::number, field);
  if (v.text.find_first_of("eE") != std::string::npos) fail(field, v.text + " has an exponent; write it out");
  const size_t point = v.text.find('.');
  if (point != std::string::npos && v.text.size() - point - 1 > 6) fail(field, v.text + " has more than 6 decimals");
  return v.text;
}

std::string whole(const Json& v, const std::string& field) {
  expect(v, Json::number, field);
  if (v.text.find_first_of(".eE") != std::string::npos) fail(field, v.text + " is not a whole number");
  return v.text;
}

// A setting's value as it would be typed: a string as it is, a number as its text.
std::string typed(const Json& v, const std::string& field) {
  if (v.kind == Json::string) return v.text;
  if (v.kind == Json::number) return v.text;
  fail(field, "is " + std::string(kind_name(v.kind)) + ", not a string or a number");
}

// `slot`: a loan's setting, the slot number its option's value opens with; empty for the others.
void add_setting(const Json& v, const SettingField& f, const std::string& field, const std::string& slot,
                 std::vector<PlanSetting>& out) {
  const std::string slot_prefix = slot.empty() ? slot : slot + f.mark;
  switch (f.takes) {
    case Takes::flag:
      expect(v, Json::boolean, field);
      if (v.truth) out.push_back({field, std::string(f.option), {}, false});
      return;
    case Takes::value:
      out.push_back({field, std::string(f.option), slot_prefix + typed(v, field), true});
      return;
    case Takes::list:
      expect(v, Json::array, field);
      for (size_t i = 0; i < v.items.size(); ++i) {
        const std::string item = field + "[" + std::to_string(i) + "]";
        out.push_back({item, std::string(f.option), slot_prefix + typed(v.items[i], item), true});
      }
      return;
  }
}

// The settings of an object whose fields are those given, in their order.
void settings_of(const Json& v, std::span<const SettingField> fields, const std::string& prefix,
                 const std::string& slot, std::vector<PlanSetting>& out) {
  for (const SettingField& f : fields) {
    if (const Json* m = v.find(f.name)) add_setting(*m, f, prefix + std::string(f.name), slot, out);
  }
}

// An optimiser setting: the option of its name ('_' for '-'); its kind from its value.
void open_settings(const Json& v, const std::string& prefix, std::vector<PlanSetting>& out) {
  for (const auto& [name, value] : v.members) {
    const std::string field = prefix + name;
    if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos) {
      fail(prefix + json_string(name), "is no option's name (lower-case letters, digits and _)");
    }
    std::string option = "--" + name;
    std::replace(option.begin(), option.end(), '_', '-');
    const Takes takes = value.kind == Json::boolean ? Takes::flag
                        : value.kind == Json::array ? Takes::list
                                                    : Takes::value;
    const SettingField f{name, option, takes};
    add_setting(value, f, field, "", out);
  }
}

constexpr std::string_view kLoanFields[] = {"category", "amount",   "monthly",    "bonus",   "term",
                                            "method",   "step",     "stages",     "product", "lender",
                                            "review",   "borrower", "prepayments"};

// One loan: its three lines of a .LON's text, and its settings.
std::string loan_lines(const Json& loan, int slot, std::vector<PlanSetting>& settings) {
  const std::string at = "loans[" + std::to_string(slot) + "]";
  expect(loan, Json::object, at);
  known_members(loan, kLoanFields, at);
  const auto required = [&](std::string_view name) -> const Json& {
    const Json* v = loan.find(name);
    if (v == nullptr) fail(at + "." + std::string(name), "is missing");
    return *v;
  };
  const std::string category = whole(required("category"), at + ".category");
  const std::string amount = plain_decimal(required("amount"), at + ".amount");
  const std::string term = whole(required("term"), at + ".term");
  std::string bonus = "0";
  if (const Json* b = loan.find("bonus")) bonus = plain_decimal(*b, at + ".bonus");
  std::string monthly;
  if (const Json* m = loan.find("monthly")) {
    monthly = plain_decimal(*m, at + ".monthly");
  } else if (loan.find("bonus") == nullptr) {
    monthly = amount;
  } else {
    fail(at + ".monthly", "is missing (a loan with a bonus part gives its monthly part too)");
  }
  const auto named = [&](std::string_view name, std::span<const std::string_view> names, int standard) {
    const Json* v = loan.find(name);
    if (v == nullptr) return std::to_string(standard);
    const std::string field = at + "." + std::string(name);
    expect(*v, Json::string, field);
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == v->text) return std::to_string(i + 1);
    }
    std::string list;
    for (size_t i = 0; i < names.size(); ++i)
      list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
    fail(field, "'" + v->text + "' is not " + list);
  };
  const std::string method = named("method", kMethods, 1);
  const std::string step = named("step", kSteps, 1);
  std::array<std::string, kStages> years = {"0", "0", "0"}, rates = {"0", "0", "0"};
  const Json& stages = required("stages");
  expect(stages, Json::array, at + ".stages");
  if (stages.items.empty() || stages.items.size() > kStages) fail(at + ".stages", "holds 1 to 3 stages");
  for (size_t k = 0; k < stages.items.size(); ++k) {
    const std::string st = at + ".stages[" + std::to_string(k) + "]";
    const Json& s = stages.items[k];
    expect(s, Json::object, st);
    constexpr std::string_view kStageFields[] = {"years", "rate"};
    known_members(s, kStageFields, st);
    const Json* y = s.find("years");
    const Json* r = s.find("rate");
    if (y == nullptr) fail(st + ".years", "is missing");
    if (r == nullptr) fail(st + ".rate", "is missing");
    years[k] = whole(*y, st + ".years");
    rates[k] = plain_decimal(*r, st + ".rate");
  }
  settings_of(loan, kLoanSettings, at + ".", std::to_string(slot + 1), settings);
  return "1 " + category + " " + amount + " " + monthly + " " + bonus + " " + term + "\r\n" + method + " " + step +
         " " + years[0] + " " + years[1] + " " + years[2] + "\r\n" + rates[0] + " " + rates[1] + " " + rates[2] +
         "\r\n";
}

constexpr std::string_view kUnusedSlot = "0 0 0 0 0 0\r\n0 0 0 0 0\r\n0 0 0\r\n";

PlanJson plan_of(const Json& doc) {
  if (doc.kind != Json::object)
    throw Failed{{{}, "the plan is " + std::string(kind_name(doc.kind)) + ", not an object"}};
  std::vector<std::string_view> names = {"format", "version", "name", "loans"};
  for (const SettingField& f : kTopSettings) names.push_back(f.name);
  for (const Section& s : kSections) names.push_back(s.name);
  known_members(doc, names, "");
  const Json* format = doc.find("format");
  if (format == nullptr) fail("format", "is missing (\"format\": \"loan-plan\")");
  if (format->kind != Json::string || format->text != kPlanFormat) fail("format", "is not \"loan-plan\"");
  const Json* version = doc.find("version");
  if (version == nullptr) fail("version", "is missing (\"version\": 1)");
  if (version->kind != Json::number || version->text != "1") {
    fail("version", json_text(*version) + " is not 1, the version this program reads");
  }
  if (const Json* n = doc.find("name")) expect(*n, Json::string, "name");
  const Json* loans = doc.find("loans");
  if (loans == nullptr) fail("loans", "is missing");
  expect(*loans, Json::array, "loans");
  if (loans->items.size() > kSlots)
    fail("loans", "holds " + std::to_string(loans->items.size()) + " loans, not 1 to 5");
  PlanJson plan;
  for (int i = 0; i < kSlots; ++i) {
    const auto at = static_cast<size_t>(i);
    if (at >= loans->items.size() || loans->items[at].kind == Json::null) {
      plan.lon_text += kUnusedSlot;
    } else {
      plan.lon_text += loan_lines(loans->items[at], i, plan.settings);
    }
  }
  // The loans' settings first (as read), then the plan's, then each section's.
  settings_of(doc, kTopSettings, "", "", plan.settings);
  for (const Section& s : kSections) {
    const Json* v = doc.find(s.name);
    if (v == nullptr) continue;
    expect(*v, Json::object, std::string(s.name));
    const std::string prefix = std::string(s.name) + ".";
    if (s.fields.empty()) {
      open_settings(*v, prefix, plan.settings);
      continue;
    }
    std::vector<std::string_view> fields;
    for (const SettingField& f : s.fields) fields.push_back(f.name);
    known_members(*v, fields, std::string(s.name));
    settings_of(*v, s.fields, prefix, "", plan.settings);
  }
  return plan;
}

}  // namespace

bool is_json_plan(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '{';
}

PlanJsonRead read_plan_json(std::string_view text) {
  platform::Result<Json> doc = parse_json(text);
  if (!doc) return {std::nullopt, {{}, doc.reason()}};
  try {
    return {plan_of(*doc), {}};
  } catch (const Failed& f) {
    return {std::nullopt, f.error};
  }
}

namespace {

// A real field as a .LON writes it (six decimals), its trailing zeros and point dropped: the
// same number, and the same text again once written back.
std::string decimal(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", v);
  std::string s = text;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

// Where a setting's field goes: a member of the plan, of a loan or of a section, and its index in a list.
struct Place {
  int loan = -1;        // the loan's index, or -1
  std::string section;  // "tax", ... or empty
  std::string name;     // the member's name
  bool listed = false;  // an item of a list
};

std::optional<Place> place_of(const std::string& field) {
  Place p;
  std::string rest = field;
  if (rest.rfind("loans[", 0) == 0) {
    const size_t close = rest.find("].");
    if (close == std::string::npos || close < 7) return std::nullopt;
    p.loan = std::stoi(rest.substr(6, close - 6));
    if (p.loan < 0 || p.loan >= kSlots) return std::nullopt;
    rest = rest.substr(close + 2);
  } else if (const size_t dot = rest.find('.'); dot != std::string::npos) {
    p.section = rest.substr(0, dot);
    rest = rest.substr(dot + 1);
  }
  if (const size_t open = rest.find('['); open != std::string::npos) {
    p.listed = true;
    rest.resize(open);
  }
  p.name = rest;
  const auto in = [&](std::span<const SettingField> fields) {
    return std::any_of(fields.begin(), fields.end(), [&](const SettingField& f) { return f.name == p.name; });
  };
  if (p.loan >= 0) return in(kLoanSettings) ? std::optional<Place>(p) : std::nullopt;
  if (p.section.empty()) return in(kTopSettings) ? std::optional<Place>(p) : std::nullopt;
  for (const Section& s : kSections) {
    if (s.name == p.section) return s.fields.empty() || in(s.fields) ? std::optional<Place>(p) : std::nullopt;
  }
  return std::nullopt;
}

// Members of one object as they are written: a name and its JSON text (a list's items gathered).
class Members {
 public:
  void add(const std::string& name, const PlanSetting& s, bool listed) {
    const std::string value = s.has_value ? json_string(s.value) : "true";
    auto it = std::find_if(members_.begin(), members_.end(), [&](const auto& m) { return m.first == name; });
    if (it == members_.end()) {
      members_.emplace_back(name, std::vector<std::string>{});
      it = members_.end() - 1;
      listed_[name] = listed;
    }
    it->second.push_back(value);
  }
  bool empty() const { return members_.empty(); }
  // The members, each on a line of its own at that indent, after `before` (the members before them).
  std::string text(const std::string& indent) const {
    std::string out;
    for (const auto& [name, values] : members_) {
      out += (out.empty() ? "" : ",\n") + indent + json_string(name) + ": ";
      if (!listed_.at(name)) {
        out += values.front();
        continue;
      }
      out += "[";
      for (size_t i = 0; i < values.size(); ++i) out += (i == 0 ? "" : ", ") + values[i];
      out += "]";
    }
    return out;
  }

 private:
  std::vector<std::pair<std::string, std::vector<std::string>>> members_;
  std::map<std::string, bool> listed_;
};

// Where a setting comes in a plan as written: the loans' (slot by slot), the plan's, then each
// section's, each in the order of its table; the optimiser's in the order given.
std::array<size_t, 3> rank_of(const std::optional<Place>& p) {
  const auto index = [](std::span<const SettingField> fields, const std::string& name) {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].name == name) return i;
    }
    return fields.size();
  };
  if (!p) return {0, 0, 0};
  if (p->loan >= 0) return {1, static_cast<size_t>(p->loan), index(kLoanSettings, p->name)};
  if (p->section.empty()) return {2, 0, index(kTopSettings, p->name)};
  for (size_t k = 0; k < std::size(kSections); ++k) {
    if (kSections[k].name == p->section) return {3 + k, 0, index(kSections[k].fields, p->name)};
  }
  return {0, 0, 0};
}

}  // namespace

std::string write_plan_json(const std::vector<PlanSetting>& given, std::vector<std::string>* left_out) {
  // The same plan is written the same whatever the order its settings were given in.
  std::vector<PlanSetting> settings = given;
  std::stable_sort(settings.begin(), settings.end(), [](const PlanSetting& a, const PlanSetting& b) {
    return rank_of(place_of(a.field)) < rank_of(place_of(b.field));
  });
  std::array<Members, kSlots> loan_members;
  Members top;
  std::vector<std::pair<std::string, Members>> sections;
  for (const PlanSetting& s : settings) {
    const std::optional<Place> p = place_of(s.field);
    if (!p) {
      if (left_out != nullptr) left_out->push_back(s.field);
      continue;
    }
    if (p->loan >= 0 && iexist[p->loan] == 0) {
      // A setting of a slot not in use has no loan to go with.
      if (left_out != nullptr) left_out->push_back(s.field);
      continue;
    }
    if (p->loan >= 0) {
      PlanSetting own = s;
      // The loan's own settings hold the value after "SLOT=" (a prepayment's "SLOT:").
      const auto f = std::find_if(std::begin(kLoanSettings), std::end(kLoanSettings),
                                  [&](const SettingField& x) { return x.name == p->name; });
      const std::string slot = std::to_string(p->loan + 1) + f->mark;
      if (own.has_value && own.value.rfind(slot, 0) == 0) own.value.erase(0, slot.size());
      loan_members[static_cast<size_t>(p->loan)].add(p->name, own, p->listed);
    } else if (p->section.empty()) {
      top.add(p->name, s, p->listed);
    } else {
      auto it = std::find_if(sections.begin(), sections.end(), [&](const auto& x) { return x.first == p->section; });
      if (it == sections.end()) {
        sections.emplace_back(p->section, Members{});
        it = sections.end() - 1;
      }
      it->second.add(p->name, s, p->listed);
    }
  }
  int last = -1;
  for (int i = 0; i < kSlots; ++i) {
    if (iexist[i] != 0) last = i;
  }
  std::string out = "{\n  \"format\": \"loan-plan\",\n  \"version\": 1,\n  \"loans\": [";
  for (int i = 0; i <= last; ++i) {
    out += i == 0 ? "\n" : ",\n";
    if (iexist[i] == 0) {
      out += "    null";
      continue;
    }
    out += "    {\n      \"category\": " + std::to_string(nam[i]) + ",\n      \"amount\": " + decimal(rentl[i]) +
           ",\n      \"monthly\": " + decimal(rentm[i]) + ",\n      \"bonus\": " + decimal(rentb[i]) +
           ",\n      \"term\": " + std::to_string(kterm[i]);
    // A method or step option outside the names is the .LON's number: the loader refuses it either way.
    const auto name_of = [](std::span<const std::string_view> names, int16_t v) {
      return v >= 1 && v <= 3 ? json_string(names[static_cast<size_t>(v - 1)]) : std::to_string(v);
    };
    out += ",\n      \"method\": " + name_of(kMethods, mthod1[i]) + ",\n      \"step\": " + name_of(kSteps, mthod2[i]);
    int stages = 1;
    for (int k = 0; k < kStages; ++k) {
      if (ktrm[k][i] != 0 || ritu[k][i] != 0) stages = k + 1;
    }
    out += ",\n      \"stages\": [";
    for (int k = 0; k < stages; ++k) {
      out += std::string(k == 0 ? "" : ", ") + "{\"years\": " + std::to_string(ktrm[k][i]) +
             ", \"rate\": " + decimal(ritu[k][i]) + "}";
    }
    out += "]";
    const Members& own = loan_members[static_cast<size_t>(i)];
    if (!own.empty()) out += ",\n" + own.text("      ");
    out += "\n    }";
  }
  out += last < 0 ? "]" : "\n  ]";
  if (!top.empty()) out += ",\n" + top.text("  ");
  for (const auto& [name, members] : sections) {
    out += ",\n  " + json_string(name) + ": {\n" + members.text("    ") + "\n  }";
  }
  return out + "\n}\n";
}

std::string plan_field_for(std::string_view option, std::string_view value, int index) {
  const auto item = [&](const SettingField& f, std::string field) {
    return f.takes == Takes::list ? field + "[" + std::to_string(index) + "]" : field;
  };
  // A slot's setting: SLOT=VALUE (a prepayment's SLOT:VALUE) with a slot of 1 to 5 (a --review without one is the
  // plan's, a --prepay without one the plan's one slot's).
  const size_t eq = value.find('=');
  if (value.size() > 1 && value[0] >= '1' && value[0] <= '5') {
    for (const SettingField& f : kLoanSettings) {
      if (f.option == option && value[1] == f.mark) {
        return item(f, "loans[" + std::to_string(value[0] - '1') + "]." + std::string(f.name));
      }
    }
  }
  for (const SettingField& f : kTopSettings) {
    if (f.option == option && !(f.option == "--review" && eq != std::string_view::npos)) {
      return item(f, std::string(f.name));
    }
  }
  for (const Section& s : kSections) {
    for (const SettingField& f : s.fields) {
      if (f.option == option) return item(f, std::string(s.name) + "." + std::string(f.name));
    }
  }
  return {};
}

std::string plan_field_of(std::string_view reason) {
  if (reason.rfind("slot ", 0) != 0 || reason.size() < 8 || reason[6] != ':') return {};
  const int slot = reason[5] - '1';
  if (slot < 0 || slot >= kSlots) return {};
  const std::string_view what = reason.substr(8);
  const std::string at = "loans[" + std::to_string(slot) + "]";
  static constexpr std::pair<std::string_view, std::string_view> kFields[] = {
      {"category ", "category"}, {"loan amount ", "amount"}, {"monthly part ", "monthly"}, {"bonus part ", "bonus"},
      {"term ", "term"},         {"method ", "method"},      {"step option ", "step"},     {"in-use flag ", ""},
  };
  for (const auto& [words, field] : kFields) {
    if (what.rfind(words, 0) == 0) return field.empty() ? at : at + "." + std::string(field);
  }
  if (what.rfind("stage ", 0) == 0 && what.size() > 8) {
    const std::string stage = at + ".stages[" + std::to_string(what[6] - '1') + "]";
    if (what.substr(8).rfind("length", 0) == 0) return stage + ".years";
    if (what.substr(8).rfind("rate", 0) == 0) return stage + ".rate";
  }
  return at;
}

}  // namespace plan
