// SPDX-License-Identifier: GPL-2.0-or-later
// The planner page's engine (planner.js + planner.wasm): loan_json(request) runs loan-schedule --json
// on the request's plan with its run options, the same arguments through the same parser.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/columns.h"
#include "cli/loan_schedule.h"
#include "plan/json.h"

namespace {

// The plan as the tool reads it: a file of the module's own folder (the plan column names it so).
constexpr const char* kPlanFile = "plan.json";
constexpr const char* kLonFile = "plan.LON";

// The result of a request that is no request: the document with one error, status 2.
std::string refused(const std::string& code, const std::string& message) {
  return cli::json_document("", {cli::json_error(platform::Failure{message, code})}, 2);
}

// A run option's value as it would be typed; false when the value is none the command line has.
bool typed(const plan::Json& v, std::string& out) {
  if (v.kind == plan::Json::string || v.kind == plan::Json::number) {
    out = v.text;
    return true;
  }
  return false;
}

// What the request asks, as loan-schedule's arguments; empty and `why` set when it is no request.
std::vector<std::string> arguments(const plan::Json& request, std::string& why) {
  std::vector<std::string> args;
  if (request.kind != plan::Json::object) return why = "the request is not an object", args;
  const plan::Json* version = request.find("version");
  if (version == nullptr || version->kind != plan::Json::number || version->text != "1") {
    return why = "the request's version is not 1", args;
  }
  for (const auto& [name, value] : request.members) {
    if (name != "version" && name != "plan" && name != "run") return why = "the request has no field " + name, args;
  }
  const plan::Json* plan_value = request.find("plan");
  if (plan_value == nullptr) return why = "the request has no plan", args;
  // A JSON plan, or a .LON's text (the page's import of a .LON file).
  if (plan_value->kind == plan::Json::string) {
    std::ofstream(kLonFile, std::ios::binary | std::ios::trunc) << plan_value->text;
    args.push_back(kLonFile);
  } else {
    std::ofstream(kPlanFile, std::ios::binary | std::ios::trunc) << plan::json_text(*plan_value);
    args.push_back(kPlanFile);
  }
  args.push_back("--json");
  const plan::Json* run = request.find("run");
  if (run == nullptr) return args;
  if (run->kind != plan::Json::object) return why = "the request's run is not an object", std::vector<std::string>{};
  for (const auto& [name, value] : run->members) {
    const std::string option = "--" + name;
    if (name == "json") continue;  // the entry's result is the document
    if (name == "help" || name == "version") {
      return why = "run." + name + " is the command line's alone", std::vector<std::string>{};
    }
    std::string text;
    if (value.kind == plan::Json::boolean) {
      if (value.truth) args.push_back(option);
    } else if (value.kind == plan::Json::array) {
      for (const plan::Json& item : value.items) {
        if (!typed(item, text))
          return why = "run." + name + " holds a value that is no string or number", std::vector<std::string>{};
        args.push_back(option + "=" + text);
      }
    } else if (typed(value, text)) {
      args.push_back(option + "=" + text);
    } else {
      return why = "run." + name + " is no string, number, true or false, or array of them", std::vector<std::string>{};
    }
  }
  return args;
}

}  // namespace

// The result stays until the next call: the page copies it at once.
extern "C" const char* loan_json(const char* request) {
  static std::string result;
  const platform::Result<plan::Json> read = plan::parse_json(request == nullptr ? "" : request);
  if (!read) {
    result = refused("request", "the request is not JSON: " + read.reason());
    return result.c_str();
  }
  std::string why;
  const std::vector<std::string> args = arguments(*read, why);
  if (!why.empty()) {
    result = refused("request", why);
    return result.c_str();
  }
  std::ostringstream out, err;
  const int status = cli::loan_schedule(args, out, err);
  result = out.str();
  // --convert: the plan file written is the result's "converted" text (the page offers it as a download).
  const plan::Json* run = read->find("run");
  const plan::Json* convert = run == nullptr ? nullptr : run->find("convert");
  if (convert != nullptr && convert->kind == plan::Json::string) {
    std::ifstream in(convert->text, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    std::remove(convert->text.c_str());
    if (status == 0 && result.size() >= 2 && result.compare(result.size() - 2, 2, "}\n") == 0) {
      result.insert(result.size() - 2, ",\"converted\":" + plan::json_string(written));
    }
  }
  return result.c_str();
}
