// SPDX-License-Identifier: GPL-2.0-or-later
// The JSON plan (docs/plan-json.md): the loans a .LON holds, and the plan's settings (start, incomes,
// products, taxes, prepayments, refinance, costs, scenarios, band, optimiser) as the options of
// loan-schedule that say the same thing. Read strictly, written from the plan in memory.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/json.h"
#include "platform/result.h"

namespace plan {

inline constexpr std::string_view kPlanFormat = "loan-plan";
inline constexpr int kPlanVersion = 1;

// Whether a plan file's text is a JSON plan: its first byte past white space is '{' (a .LON's
// text is numbers).
bool is_json_plan(std::string_view text);

// A setting of the plan as the option that says the same: "--start" "2027.04", given by the
// field "start"; a switch has no value.
struct PlanSetting {
  std::string field;   // "start", "loans[1].product", "tax.price", "prepayments[0]"
  std::string option;  // "--start"
  std::string value;   // as it would be typed; empty for a switch
  bool has_value = true;
};

// A JSON plan read: its loans as the 70 numbers of a .LON's text (CR LF lines, as write_plan
// writes them), and its settings in the order of docs/plan-json.md. A failure names the field
// ("loans[0].term: 40.5 is not a whole number") or the place of a syntax error ("line 2, column 5:
// ..."); `field` is empty for the latter.
struct PlanJson {
  std::string lon_text;
  std::vector<PlanSetting> settings;
};
struct PlanJsonError {
  std::string field;    // the field named, or empty
  std::string message;  // the whole message, field first
};
struct PlanJsonRead {
  std::optional<PlanJson> plan;
  PlanJsonError error;  // when there is no plan
};
PlanJsonRead read_plan_json(std::string_view text);

// The plan in memory (its slots in use) as a JSON plan with the settings given (each as
// read_plan_json gives them back: the field says where it goes), two spaces of indent, ending in a
// line end. A setting whose field the plan has no place for is left out and named in `left_out`.
std::string write_plan_json(const std::vector<PlanSetting>& settings = {},
                            std::vector<std::string>* left_out = nullptr);

// The field of a JSON plan that says what an option says: "--start" gives "start", "--product"
// "2=fixed" gives "loans[1].product", the third "--prepay" (index 2) "prepayments[2]", and one naming slot 2
// ("2:5.1=100万") the second of its slot (index 1) "loans[1].prepayments[1]"; empty for an
// option that is no setting of a plan (--summary, --json) and for one the optimiser section takes.
std::string plan_field_for(std::string_view option, std::string_view value, int index);

// The field of a JSON plan named by a loader's reason about a slot ("slot 2: term 40 is not 1 to 35"
// gives "loans[1].term"); empty when the reason names none.
std::string plan_field_of(std::string_view reason);

}  // namespace plan
