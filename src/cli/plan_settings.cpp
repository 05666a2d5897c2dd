// SPDX-License-Identifier: GPL-2.0-or-later
// The settings of JSON plans as loan-schedule's options, and --convert.
#include "cli/plan_settings.h"

#include <algorithm>
#include <map>
#include <set>

#include "cli/optimise.h"
#include "cli/options.h"
#include "plan/plan.h"
#include "plan/plan_format.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "session/plan_session.h"

namespace cli {

namespace {

const Option* option_named(std::string_view name) {
  for (const Option& opt : options()) {
    if (opt.name == name) return &opt;
  }
  return nullptr;
}

// The settings of the first JSON plan among the files; a later one that gives others is refused.
platform::Result<std::vector<plan::PlanSetting>> plan_settings(const Request& o) {
  std::vector<plan::PlanSetting> found;
  std::string first;
  for (const std::string& path : o.files) {
    std::string text;
    if (!platform::read_file(path, text, platform::kTextFileBound) || !plan::is_json_plan(text)) continue;
    plan::PlanJsonRead read = plan::read_plan_json(text);
    if (!read.plan) continue;  // reported by the run, in its place among the plans
    if (first.empty()) {
      first = path;
      found = std::move(read.plan->settings);
      continue;
    }
    const auto same = [](const plan::PlanSetting& a, const plan::PlanSetting& b) {
      return a.option == b.option && a.value == b.value && a.has_value == b.has_value;
    };
    const std::vector<plan::PlanSetting>& other = read.plan->settings;
    if (!std::equal(found.begin(), found.end(), other.begin(), other.end(), same)) {
      return Failure{platform::message_field(path) + ": its settings are not those of " +
                         platform::message_field(first) + "; run the plans apart, or give the settings as options",
                     "plan_settings"};
    }
  }
  return found;
}

// Whether the options present let a setting of that option be used: one of those it is used only
// with, none it cannot be used with among the command line's, and none it needs among the settings
// left out (the band's burden limit needs the income, which yearly rows leave out).
bool usable(const Option& opt, const std::set<std::string_view>& present, const std::set<std::string_view>& left_out,
            const Request& command_line) {
  // --refinance gives rows of its own: the run asks for them (its month on the command line); the
  // plan's month is that of the loans the tax credit follows.
  if (opt.name == "--refinance" && !command_line.has("--tax-credit")) return false;
  // The run says what to compute: a plan's --optimise is no setting.
  if (opt.name == "--optimise") return false;
  // The search takes its own settings and some of the plans'; it stands in for --summary and the like.
  if (command_line.optimise && !optimise_takes(opt.name)) return false;
  const std::vector<std::string_view> needs = option_names(opt.needs);
  if (std::any_of(needs.begin(), needs.end(),
                  [&](std::string_view n) { return left_out.count(n) && !present.count(n); })) {
    return false;
  }
  const std::vector<std::string_view> any = option_names(opt.only_with);
  if (!any.empty() && std::none_of(any.begin(), any.end(), [&](std::string_view n) {
        return present.count(n) || (command_line.optimise && optimise_stands_for(n));
      })) {
    return false;
  }
  const std::vector<std::string_view> not_with = option_names(opt.not_with);
  if (std::any_of(not_with.begin(), not_with.end(), [&](std::string_view n) { return command_line.has(n); })) {
    return false;
  }
  // The borrowable amount reads no plan, and so no plan's settings.
  return !(command_line.borrowable && opt.use == Use::plans);
}

// The settings of the command line, as a JSON plan holds them (--convert).
std::vector<plan::PlanSetting> command_line_settings(const std::vector<std::string>& args) {
  std::vector<plan::PlanSetting> out;
  std::map<std::string, int> counts;
  for (size_t n = 0; n < args.size(); ++n) {
    if (args[n].rfind("--", 0) != 0) continue;
    std::string name = args[n], value;
    const size_t eq = name.find('=');
    const bool inline_value = eq != std::string::npos;
    if (inline_value) value = name.substr(eq + 1), name.resize(eq);
    const Option* opt = option_named(name);
    if (opt == nullptr) continue;
    if (!opt->value.empty() && !inline_value && n + 1 < args.size()) value = args[++n];
    // An item of a list counts in its own list (a loan's prepayments apart from the plan's).
    const std::string field = plan::plan_field_for(name, value, counts[plan::plan_field_for(name, value, 0)]++);
    if (!field.empty()) out.push_back({field, name, value, !opt->value.empty()});
  }
  return out;
}

}  // namespace

Outcome parse_with_plans(const std::vector<std::string>& args, Request& o, std::vector<plan::PlanSetting>* settings) {
  Request command_line;
  if (auto f = read_arguments(args, command_line)) return f;
  if (command_line.help) {
    o = std::move(command_line);
    return std::nullopt;
  }
  platform::Result<std::vector<plan::PlanSetting>> from_plans = plan_settings(command_line);
  if (!from_plans) return Failure{from_plans.reason(), "plan_settings"};
  // The command line wins: a setting of an option it gives is left out, all of them for a repeated one.
  std::vector<plan::PlanSetting> taken;
  for (const plan::PlanSetting& s : *from_plans) {
    const Option* opt = option_named(s.option);
    if (opt == nullptr || command_line.has(opt->name)) continue;  // an option this tool has not (yet)
    taken.push_back(s);
  }
  const bool converting = !command_line.convert.empty();
  // Left out until none is left to leave: leaving one out may leave another unused.
  std::set<std::string_view> left_out;
  for (bool changed = !converting; changed;) {
    changed = false;
    std::set<std::string_view> present(command_line.given.begin(), command_line.given.end());
    for (const plan::PlanSetting& s : taken) present.insert(option_named(s.option)->name);
    for (size_t i = 0; i < taken.size(); ++i) {
      const Option& opt = *option_named(taken[i].option);
      if (usable(opt, present, left_out, command_line)) continue;
      left_out.insert(opt.name);
      taken.erase(taken.begin() + static_cast<std::ptrdiff_t>(i));
      changed = true;
      break;
    }
  }
  std::vector<std::string> joined = args;
  for (const plan::PlanSetting& s : taken) joined.push_back(s.has_value ? s.option + "=" + s.value : s.option);
  // The field of the setting a failure names by its option, when the command line does not give it: of a repeated
  // option, the one refused (the last read of it), else the first.
  const auto named = [&](Failure f, const std::vector<std::string_view>& read) {
    if (f.field.empty() && !f.option.empty() && !command_line.has(f.option)) {
      const auto times = std::count(read.begin(), read.end(), f.option);
      std::ptrdiff_t k = 0;
      for (const plan::PlanSetting& s : taken) {
        if (s.option == f.option && ++k >= times) {
          f.field = s.field;
          break;
        }
      }
    }
    return f;
  };
  Request all;
  if (auto f = read_arguments(joined, all)) return named(*f, all.given);
  if (!converting) {
    if (auto f = check_arguments(all)) return named(*f, {});
  }
  o = std::move(all);
  for (const plan::PlanSetting& s : taken) o.plan_fields.emplace_back(s.option, s.field);
  if (settings != nullptr) {
    *settings = taken;
    for (plan::PlanSetting& s : command_line_settings(args)) settings->push_back(std::move(s));
  }
  return std::nullopt;
}

platform::Result<std::string> lon_text_of(const std::string& text) {
  if (!plan::is_json_plan(text)) return text;
  plan::PlanJsonRead read = plan::read_plan_json(text);
  if (!read.plan) {
    return Failure{read.error.message, read.error.field.empty() ? "json_syntax" : "json_plan", {}, read.error.field};
  }
  return read.plan->lon_text;
}

bool convert_plan(const Request& o, const std::vector<plan::PlanSetting>& settings, std::ostream& err,
                  platform::Failure& failure) {
  if (o.files.size() != 1) {
    failure =
        Failure{"--convert takes one plan file, not " + std::to_string(o.files.size()), "combination", "--convert"};
    return false;
  }
  const std::string& path = o.files.front();
  const std::string file = platform::message_field(path);
  std::string text;
  if (const platform::ReadResult r = platform::read_file(path, text, platform::kTextFileBound); !r) {
    failure = Failure{file + ": cannot be read (" + r.why + ")", "unreadable"};
    return false;
  }
  platform::Result<std::string> lon = lon_text_of(text);
  if (!lon) {
    failure = platform::Failure{file + ": " + lon.reason()};
    failure.code = plan::is_json_plan(text) && lon.reason().rfind("line ", 0) == 0 ? "json_syntax" : "json_plan";
    return false;
  }
  if (auto why = session::load_plan(*lon)) {
    failure = Failure{file + ": " + why->reason,
                      "plan",
                      {},
                      plan::is_json_plan(text) ? plan::plan_field_of(why->reason) : std::string()};
    return false;
  }
  std::string out_name = o.convert;
  std::transform(out_name.begin(), out_name.end(), out_name.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  const bool to_json = out_name.size() >= 5 && out_name.compare(out_name.size() - 5, 5, ".json") == 0;
  std::string contents;
  if (to_json) {
    std::vector<std::string> left_out;
    contents = plan::write_plan_json(settings, &left_out);
    if (!left_out.empty()) {
      std::string fields;
      for (const std::string& f : left_out) fields += (fields.empty() ? "" : ", ") + f;
      failure = Failure{platform::message_field(o.convert) + ": the plan has no place for " + fields +
                            " (a setting of a slot not in use); nothing written",
                        "not_held",
                        "--convert",
                        {},
                        fields};
      return false;
    }
  } else {
    if (!settings.empty()) {
      std::string fields;
      for (const plan::PlanSetting& s : settings) fields += (fields.empty() ? "" : ", ") + s.field;
      if (!o.drop) {
        failure = Failure{platform::message_field(o.convert) + ": a .LON cannot hold " + fields +
                              "; nothing written (--drop leaves them out)",
                          "not_held",
                          "--convert",
                          {},
                          fields};
        return false;
      }
      err << "loan-schedule: " << platform::printable(platform::message_field(o.convert)) << ": left out "
          << platform::printable(fields) << '\n';
    }
    contents = plan::write_plan();
  }
  if (platform::replace_file(o.convert, contents) != platform::WriteResult::ok) {
    failure = Failure{platform::message_field(o.convert) + ": cannot be written", "unwritable", "--convert"};
    return false;
  }
  return true;
}

}  // namespace cli
