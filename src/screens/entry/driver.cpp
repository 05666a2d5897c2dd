// SPDX-License-Identifier: GPL-2.0-or-later
// The calculation driver of the lender table: computes slot plan::ni and shows its figures and the plan totals.
#include "screens/entry/driver.h"

#include <cstdio>
#include <string>

#include "display/text.h"
#include "engine/amount.h"
#include "engine/schedule.h"
#include "plan/plan.h"
#include "platform/console.h"

namespace entry {

namespace {

// The retry mark: "*" at the right end of the slot's growth-rate field
// (text column 10 i + 23 of row 11, console cell one further on each axis).
void retry_mark(int16_t slot) {
  const int16_t col = static_cast<int16_t>(10 * slot + 23);
  display::locate(col, 11);
  platform::console_locate(col + 1, 11 + 1);
  platform::console_write("*");
}

void show(int16_t col, int16_t row, const std::string& text) {
  display::locate(col, row);
  display::dsptext(text);
}

}  // namespace

std::string first_year_cell(double yen) {
  // Mend: the cells of the five slots touch, so a figure filling its cell would run into the next.
  return engine::column_figure(yen, 10);
}

void calc() {
  const engine::RetryHook saved = engine::retry_hook;
  engine::retry_hook = retry_mark;
  engine::calc_slot();
  engine::retry_hook = saved;

  const int16_t i = plan::ni;
  const int16_t col = static_cast<int16_t>(14 + 10 * i);
  show(col, 17, first_year_cell(engine::sm[i]));
  show(col, 18, first_year_cell(engine::sb[i]));
  show(col, 19, first_year_cell(engine::ht[i]));
  if (plan::mthod1[i] == 3) {
    show(col, 11, engine::rate_text(engine::pr[i] * 100));
  }
  show(24, 21, engine::intchrcom(engine::tsm, 12));
  show(24, 22, engine::intchrcom(engine::tsb, 12));
  show(24, 23, engine::intchrcom(engine::tht, 12));
}

}  // namespace entry
