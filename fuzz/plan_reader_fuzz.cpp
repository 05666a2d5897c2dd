// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target: a plan file's text loaded as the program loads it, then every slot in use computed and expanded.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/amount.h"
#include "engine/schedule.h"
#include "plan/plan.h"
#include "plan/plan_format.h"
#include "plan/plan_load.h"
#include "property.h"

namespace {

// The plan fields as bytes, to see that a refused file changed nothing.
std::string plan_bytes() {
  std::string b;
  auto add = [&b](const void* p, std::size_t n) { b.append(static_cast<const char*>(p), n); };
  add(plan::iexist, sizeof plan::iexist);
  add(plan::nam, sizeof plan::nam);
  add(plan::rentl, sizeof plan::rentl);
  add(plan::rentm, sizeof plan::rentm);
  add(plan::rentb, sizeof plan::rentb);
  add(plan::kterm, sizeof plan::kterm);
  add(plan::mthod1, sizeof plan::mthod1);
  add(plan::mthod2, sizeof plan::mthod2);
  add(plan::ktrm, sizeof plan::ktrm);
  add(plan::ritu, sizeof plan::ritu);
  return b;
}

// A plan in memory before the load: two loans in use and the remains of an
// unfinished entry, so that short files keep some of them.
void start_plan() {
  plan::reset();
  engine::reset();
  plan::iexist[0] = 1, plan::nam[0] = 1, plan::rentl[0] = 3000, plan::rentm[0] = 2400, plan::rentb[0] = 600;
  plan::kterm[0] = 30, plan::mthod1[0] = 1, plan::mthod2[0] = 2;
  plan::ktrm[0][0] = 5, plan::ktrm[1][0] = 5, plan::ktrm[2][0] = 20;
  plan::ritu[0][0] = 4.1, plan::ritu[1][0] = 4.1, plan::ritu[2][0] = 4.5;
  plan::iexist[2] = 1, plan::nam[2] = 4, plan::rentl[2] = 2000, plan::rentm[2] = 2000, plan::rentb[2] = 0;
  plan::kterm[2] = 25, plan::mthod1[2] = 3, plan::mthod2[2] = 1, plan::ktrm[0][2] = 25, plan::ritu[0][2] = 5.5;
  plan::nam[3] = 6, plan::rentl[3] = 100, plan::kterm[3] = 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  start_plan();
  const std::string before = plan_bytes();

  if (plan::read_plan_checked(text) == plan::PlanLoad::refused) {
    CHECK(plan_bytes() == before);
    return 0;
  }
  // What the loader then does for every slot in use, without the screen: the
  // stage table, a first-year payment for graduated loans (chosen by the
  // input's last byte among the menu's three kinds), the schedule, and the
  // months of every year as the listings expand them.
  const int choice = size > 0 ? data[size - 1] % 3 : 1;
  for (std::int16_t i = 0; i < plan::kSlots; ++i) {
    CHECK(plan::slot_acceptable(i));
    if (plan::iexist[i] == 0) continue;
    plan::ni = i;
    engine::ntabl();
    if (plan::mthod1[i] == 3) {
      const engine::FirstYearRange r = engine::first_year_range(i);
      if (choice == 0) {
        engine::set_first_year(engine::first_year_interest(r));
      } else if (const auto a = engine::first_year_amount(r, std::floor((r.low + r.high) / 2)); choice == 2 && a) {
        engine::set_first_year(*a);
      } else {
        engine::set_first_year(engine::first_year_level(r));
      }
    }
    engine::calc_slot();
    for (std::int16_t y = 1; y <= plan::kterm[i]; ++y) {
      plan::ns = y;
      engine::expand_year();
      engine::y1cal(y);
      engine::final_year(y);
    }
  }

  // The plan written out reads back whole and writes the same text again.
  const std::string once = plan::write_plan();
  CHECK(plan::read_plan(once) == plan::kPlanNumbers);
  CHECK(plan::write_plan() == once);
  return 0;
}
