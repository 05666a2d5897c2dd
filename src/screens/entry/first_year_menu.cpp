// SPDX-License-Identifier: GPL-2.0-or-later
// The first-year payment of a graduated loan, chosen from the menu "初年度返済額".
#include "screens/entry/first_year_menu.h"

#include <string>

#include "display/draw.h"
#include "engine/amount.h"
#include "engine/schedule.h"
#include "plan/plan.h"
#include "ui/field.h"
#include "ui/menu.h"

namespace entry {

namespace {

constexpr std::int16_t kCursorRow = 11;

// The menu of the current call; the menu keeps pointers to these texts.
std::string interest_line;
std::string level_line;
const char* menu_lines[6];

// An amount of the menu: its intchrcom text of width 7, or, for 10,000,000 yen and more, the
// digits without separators in the column's one spare cell ("1: 45833287円" fills the 13).
std::string menu_amount(double yen) {
  const std::string text = engine::intchrcom(yen, 7);
  if (text.find('*') == std::string::npos) return text;
  // Mend: "*******" only when not even the ungrouped digits fit.
  const std::string wider = engine::intchrcom(yen, 8);
  return wider.find('*') == std::string::npos ? wider : text;
}

void cursor_on() {
  plan::nl = kCursorRow;
  display::bars();
}

}  // namespace

void grin() {
  const engine::FirstYearRange range = engine::first_year_range(plan::ni);
  engine::a0 = range.a0;
  engine::r0 = range.r0;
  engine::mt = range.mt;
  engine::rn = range.rn;
  // No monthly part: the only admissible amount is 0 and its ratio to the first
  // month's interest has no value, so there is nothing to choose.
  if (range.low == 0 && range.high == 0) {
    engine::set_first_year({0.0, 1.0});
    plan::cancel = 0;
    return;
  }

  interest_line = "1: " + menu_amount(range.low) + "円";
  level_line = "2: " + menu_amount(range.high) + "円";
  menu_lines[0] = "［メニュ］";
  menu_lines[1] = "初年度返済額";
  menu_lines[2] = interest_line.c_str();
  menu_lines[3] = level_line.c_str();
  menu_lines[4] = "A: その他";
  menu_lines[5] = ".: END";
  plan::cancel = 0;
  ui::menu_disp(6, menu_lines);

  for (;;) {
    cursor_on();
    const std::uint8_t key = ui::inmenu();
    display::bard();
    switch (key) {
      case '.':
        plan::cancel = 1;
        return;
      case '1':
        engine::set_first_year(engine::first_year_interest(range));
        return;
      case '2':
        engine::set_first_year(engine::first_year_level(range));
        return;
      case 'A': {
        double v = 0;
        for (;;) {
          cursor_on();
          ui::guidmsg("金利? ");
          ui::getreal(&v);
          display::bard();
          if (const auto choice = engine::first_year_amount(range, v)) {
            engine::set_first_year(*choice);
            return;
          }
        }
      }
      default:
        break;
    }
  }
}

}  // namespace entry
