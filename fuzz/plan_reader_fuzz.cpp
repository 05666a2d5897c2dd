// Fuzz target: a plan file's text loaded as the program loads it, then every slot in use computed and expanded.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "calc/amount.h"
#include "calc/schedule.h"
#include "files/plan_format.h"
#include "files/plan_load.h"
#include "shell/plan.h"

namespace {

// A property that failed: says which, and stops with a report of its own.
void fail(const char* what) {
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}
#define CHECK(cond) ((cond) ? (void)0 : fail(#cond))

// The plan fields as bytes, to see that a refused file changed nothing.
std::string plan_bytes() {
  std::string b;
  auto add = [&b](const void* p, std::size_t n) { b.append(static_cast<const char*>(p), n); };
  add(shell::iexist, sizeof shell::iexist);
  add(shell::nam, sizeof shell::nam);
  add(shell::rentl, sizeof shell::rentl);
  add(shell::rentm, sizeof shell::rentm);
  add(shell::rentb, sizeof shell::rentb);
  add(shell::kterm, sizeof shell::kterm);
  add(shell::mthod1, sizeof shell::mthod1);
  add(shell::mthod2, sizeof shell::mthod2);
  add(shell::ktrm, sizeof shell::ktrm);
  add(shell::ritu, sizeof shell::ritu);
  return b;
}

// A plan in memory before the load: two loans in use and the remains of an
// unfinished entry, so that short files keep some of them.
void start_plan() {
  shell::reset();
  shell::linit();
  calc::reset();
  calc::reset_amount();
  shell::iexist[0] = 1, shell::nam[0] = 1, shell::rentl[0] = 3000, shell::rentm[0] = 2400, shell::rentb[0] = 600;
  shell::kterm[0] = 30, shell::mthod1[0] = 1, shell::mthod2[0] = 2;
  shell::ktrm[0][0] = 5, shell::ktrm[1][0] = 5, shell::ktrm[2][0] = 20;
  shell::ritu[0][0] = 4.1, shell::ritu[1][0] = 4.1, shell::ritu[2][0] = 4.5;
  shell::iexist[2] = 1, shell::nam[2] = 4, shell::rentl[2] = 2000, shell::rentm[2] = 2000, shell::rentb[2] = 0;
  shell::kterm[2] = 25, shell::mthod1[2] = 3, shell::mthod2[2] = 1, shell::ktrm[0][2] = 25, shell::ritu[0][2] = 5.5;
  shell::nam[3] = 6, shell::rentl[3] = 100, shell::kterm[3] = 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  start_plan();
  const std::string before = plan_bytes();

  if (files::read_plan_checked(text) == files::PlanLoad::refused) {
    CHECK(plan_bytes() == before);
    return 0;
  }
  // What the loader then does for every slot in use, without the screen: the
  // stage table, a first-year payment for graduated loans (chosen by the
  // input's last byte among the menu's three kinds), the schedule, and the
  // months of every year as the listings expand them.
  const int choice = size > 0 ? data[size - 1] % 3 : 1;
  for (std::int16_t i = 0; i < shell::kSlots; ++i) {
    CHECK(files::slot_acceptable(i));
    if (shell::iexist[i] == 0) continue;
    shell::ni = i;
    calc::ntabl();
    if (shell::mthod1[i] == 3) {
      const calc::FirstYearRange r = calc::first_year_range(i);
      if (choice == 0) {
        calc::set_first_year(calc::first_year_interest(r));
      } else if (const auto a = calc::first_year_amount(r, std::floor((r.low + r.high) / 2)); choice == 2 && a) {
        calc::set_first_year(*a);
      } else {
        calc::set_first_year(calc::first_year_level(r));
      }
    }
    calc::calc_slot();
    for (std::int16_t y = 1; y <= shell::kterm[i]; ++y) {
      shell::ns = y;
      calc::expand_year();
      calc::y1cal(y);
      calc::final_year(y);
    }
  }

  // The plan written out reads back whole and writes the same text again.
  const std::string once = files::write_plan();
  CHECK(files::read_plan(once) == files::kPlanNumbers);
  CHECK(files::write_plan() == once);
  return 0;
}
