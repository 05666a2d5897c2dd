// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target: any text read as a JSON value and as a JSON plan. A value read writes back as JSON
// that reads as the same value; a plan read gives a .LON's text of 70 numbers that the plan loader
// either takes or refuses, and the plan it loads, written as a JSON plan with its settings, reads
// back as the same loans and settings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plan/json.h"
#include "plan/plan.h"
#include "plan/plan_format.h"
#include "plan/plan_json.h"
#include "plan/plan_load.h"
#include "property.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const platform::Result<plan::Json> value = plan::parse_json(text);
  if (value) {
    const std::string once = plan::json_text(*value);
    const platform::Result<plan::Json> again = plan::parse_json(once);
    CHECK(static_cast<bool>(again));
    CHECK(plan::json_text(*again) == once);
  } else {
    // A refusal says where: "line L, column C: ...".
    CHECK(value.reason().rfind("line ", 0) == 0);
  }

  const plan::PlanJsonRead read = plan::read_plan_json(text);
  CHECK(read.plan.has_value() == (read.error.message.empty()));
  if (!read.plan) {
    // A field refused is named first in its message; a text that is no JSON, or no object, has no field.
    CHECK(read.error.field.empty() ? !value || value->kind != plan::Json::object
                                   : read.error.message.rfind(read.error.field + ": ", 0) == 0);
    return 0;
  }
  CHECK(static_cast<bool>(value));
  plan::reset();
  CHECK(plan::read_plan(read.plan->lon_text) == plan::kPlanNumbers);
  plan::reset();
  if (plan::read_plan_checked(read.plan->lon_text) == plan::PlanLoad::refused) return 0;
  // The loans loaded, written as a JSON plan with the settings, read back the same.
  const std::string lon = plan::write_plan();
  std::vector<std::string> left_out;
  const std::string written = plan::write_plan_json(read.plan->settings, &left_out);
  const plan::PlanJsonRead back = plan::read_plan_json(written);
  CHECK(back.plan.has_value());
  plan::reset();
  CHECK(plan::read_plan(back.plan->lon_text) == plan::kPlanNumbers);
  CHECK(plan::write_plan() == lon);
  if (left_out.empty()) {
    CHECK(back.plan->settings.size() == read.plan->settings.size());
    for (size_t i = 0; i < back.plan->settings.size(); ++i) {
      CHECK(back.plan->settings[i].option == read.plan->settings[i].option);
      CHECK(back.plan->settings[i].value == read.plan->settings[i].value);
    }
  }
  return 0;
}
