// loan-schedule: the schedules of a plan file as CSV.
#include "engine/schedule_csv.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "plan/plan_check.h"
#include "engine/schedule.h"
#include "plan/plan_format.h"
#include "platform/files.h"
#include "plan/plan.h"

namespace engine {

namespace {

constexpr const char* kUsage =
    "usage: loan-schedule PLAN.LON [--slot N] [--monthly YEAR] [--first-year interest|level|YEN]";

enum class FirstYear { interest, level, amount };

struct Options {
  std::string file;
  int slot = 0;         // 1-5; 0 = every slot in use
  int monthly = 0;      // year of the monthly table; 0 = yearly table
  FirstYear first = FirstYear::level;
  double amount = 0;    // yen, for FirstYear::amount
};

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

// Parses the arguments; a Failure names what is wrong.
std::optional<Failure> parse(const std::vector<std::string>& args, Options& o) {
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
      if (name != "--slot" && name != "--monthly" && name != "--first-year") {
        return Failure{"unknown option " + args[n] + "; " + kUsage};
      }
      if (!has_value) {
        if (n + 1 >= args.size()) return Failure{name + " needs a value; " + kUsage};
        value = args[++n];
      }
      if (name == "--slot") {
        const auto v = whole_number(value);
        if (!v || *v < 1 || *v > 5) return Failure{"--slot takes a slot number 1 to 5, not '" + value + "'"};
        o.slot = static_cast<int>(*v);
      } else if (name == "--monthly") {
        const auto v = whole_number(value);
        if (!v || *v < 1 || *v > 35) return Failure{"--monthly takes a year 1 to 35, not '" + value + "'"};
        o.monthly = static_cast<int>(*v);
      } else if (value == "interest") {
        o.first = FirstYear::interest;
      } else if (value == "level") {
        o.first = FirstYear::level;
      } else if (const auto v = yen_amount(value)) {
        o.first = FirstYear::amount;
        o.amount = *v;
      } else {
        return Failure{"--first-year takes interest, level or an amount in yen, not '" + value + "'"};
      }
    } else if (o.file.empty()) {
      o.file = name;
    } else {
      return Failure{"more than one plan file given; " + std::string(kUsage)};
    }
  }
  if (o.file.empty()) return Failure{kUsage};
  return std::nullopt;
}

std::string yen(double v) { return std::to_string(int45(v)); }

std::string slot_prefix(int i) { return "slot " + std::to_string(i + 1) + ": "; }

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

void row(std::string& csv, std::initializer_list<std::string> fields) {
  bool first = true;
  for (const std::string& f : fields) {
    if (!first) csv += ',';
    csv += f;
    first = false;
  }
  csv += '\n';
}

void yearly_rows(std::string& csv, int16_t i) {
  plan::ni = i;
  const std::string slot = std::to_string(i + 1);
  for (int16_t y = 1; y <= plan::kterm[i]; ++y) {
    y1cal(y);
    final_year(y);
    row(csv, {slot, std::to_string(y), yen(si), yen(gi), yen(ri), yen(di), yen(tri)});
  }
}

void monthly_rows(std::string& csv, int16_t i, int16_t year) {
  plan::ni = i;
  plan::ns = year;
  expand_year();
  const std::string slot = std::to_string(i + 1);
  const std::string y = std::to_string(year);
  for (int m = 1; m <= 12; ++m) {
    row(csv, {slot, y, "month", std::to_string(m), std::to_string((year - 1) * 12 + m), yen(asi[m]),
              yen(agi[m]), yen(ari[m]), yen(adi[m]), yen(atri[m])});
  }
  for (int b = 1; b <= 2; ++b) {
    row(csv, {slot, y, "bonus", std::to_string(b), std::to_string((year - 1) * 2 + b), yen(bsi[b]),
              yen(bgi[b]), yen(bri[b]), yen(bdi[b]), yen(btri[b])});
  }
  y1cal(year);
  final_year(year);
  row(csv, {slot, y, "year", "", "", yen(si), yen(gi), yen(ri), yen(di), yen(tri)});
}

std::optional<Failure> run(const Options& o, std::string& csv) {
  std::string text;
  // A FIFO, a device or a file beyond the bound is refused with the reason, never waited on.
  if (const platform::ReadResult r = platform::read_file(o.file, text, platform::kTextFileBound); !r) {
    return Failure{o.file + ": cannot be read (" + r.why + ")"};
  }

  plan::reset();
  reset();
  const int numbers = plan::read_plan(text);
  if (numbers < plan::kPlanNumbers) {
    return Failure{o.file + ": not a plan file (" + std::to_string(numbers) + " of " +
                   std::to_string(plan::kPlanNumbers) + " numbers)"};
  }
  for (int16_t i = 0; i < plan::kSlots; ++i) {
    // The same rule as loading a plan in the program: a slot is in use or not.
    if (plan::iexist[i] != 0 && plan::iexist[i] != 1) {
      return Failure{o.file + ": " + slot_prefix(i) + "in-use flag " + std::to_string(plan::iexist[i]) +
                     " is not 0 or 1"};
    }
    if (plan::iexist[i] == 0) continue;
    if (const std::string why = plan::check_slot(i); !why.empty()) {
      return Failure{o.file + ": " + slot_prefix(i) + why};
    }
  }
  if (o.slot != 0 && plan::iexist[o.slot - 1] == 0) {
    return Failure{o.file + ": slot " + std::to_string(o.slot) + " is not in use"};
  }

  for (int16_t i = 0; i < plan::kSlots; ++i) {
    if (plan::iexist[i] == 0 || (o.slot != 0 && i != o.slot - 1)) continue;
    if (o.monthly > plan::kterm[i]) {
      return Failure{o.file + ": " + slot_prefix(i) + "year " + std::to_string(o.monthly) +
                     " is outside the term of " + std::to_string(plan::kterm[i]) + " years"};
    }
    if (auto f = compute(i, o)) return Failure{o.file + ": " + f->message};
  }

  csv = o.monthly == 0
            ? "slot,year,payment,principal,interest,balance,cumulative_interest\n"
            : "slot,year,part,index,number,payment,principal,interest,balance,cumulative_interest\n";
  for (int16_t i = 0; i < plan::kSlots; ++i) {
    if (plan::iexist[i] == 0 || (o.slot != 0 && i != o.slot - 1)) continue;
    if (o.monthly == 0) {
      yearly_rows(csv, i);
    } else {
      monthly_rows(csv, i, static_cast<int16_t>(o.monthly));
    }
  }
  return std::nullopt;
}

}  // namespace

int loan_schedule(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options o;
  std::optional<Failure> failure = parse(args, o);
  std::string csv;
  if (!failure) failure = run(o, csv);
  if (failure) {
    err << "loan-schedule: " << failure->message << '\n';
    return 2;
  }
  out << csv;
  out.flush();
  // A CSV that could not be written is a failure with its message, not a silent status.
  if (!out) {
    err << "loan-schedule: cannot write the schedule to standard output\n";
    return 2;
  }
  return 0;
}

}  // namespace engine
