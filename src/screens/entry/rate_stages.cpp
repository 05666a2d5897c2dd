// SPDX-License-Identifier: GPL-2.0-or-later
// Rate-stage entry of one loan: the options of the rate table or typed rates.
#include "screens/entry/rate_stages.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "display/draw.h"
#include "display/text.h"
#include "engine/amount.h"
#include "engine/schedule.h"
#include "plan/plan.h"
#include "plan/plan_format.h"
#include "plan/rate_table.h"
#include "ui/field.h"
#include "ui/menu.h"

namespace entry {

// Kept apart from engine::r1, so the graduated calculation's effective rate never
// turns up as a typed rate.
constinit RateEntry rate_entry;

namespace {

constexpr int kMenuLines = 16;
constexpr int kLineBytes = 32;  // 15 display columns at most; room for UTF-8

// The rate menu of the current call; the menu keeps pointers to these lines.
char menu_text[kMenuLines][kLineBytes];
const char* menu_lines[kMenuLines];

constexpr int kRateRow = 13;  // rows 13-15 hold the rates of stages 0-2

void write_rate(int row, double rate) {
  display::locate(display::fnpx(plan::ni), static_cast<std::int16_t>(row));
  display::dsptext(engine::rate_text(rate));
}

void blank_rates() {
  for (int row = kRateRow; row < kRateRow + 3; ++row) {
    display::locate(display::fnpx(plan::ni), static_cast<std::int16_t>(row));
    display::dsptext("          ");
  }
}

bool same_rate(double a, double b) { return std::fabs(a - b) <= engine::eps; }

struct TableStage {
  double rate = 0;
  int years = 0;
};
struct OptionStages {
  TableStage stage[plan::kStages];
  int count = 0;
};

// The stages of option k of category c as a loan takes them: up to the first that
// runs to the end of the term, without 0-year stages, which have no years to use
// (one alone is kept: a lone stage runs to the end of the term).
OptionStages option_stages(int k, int c) {
  OptionStages o;
  for (int j = 0; j < plan::kStages; ++j) {
    const TableStage s{plan::ritut[j][k][c], plan::ktrmt[j][k][c]};
    if (s.years != 0) o.stage[o.count++] = s;
    if (s.years == -1) break;
  }
  if (o.count == 0) o.stage[o.count++] = {plan::ritut[0][k][c], plan::ktrmt[0][k][c]};
  return o;
}

// Builds the menu of category c; returns the number of lines.
std::uint8_t build_menu(int c) {
  int n = 0;
  auto add = [&n](const char* text) {
    std::snprintf(menu_text[n], kLineBytes, "%s", text);
    menu_lines[n] = menu_text[n];
    ++n;
  };
  add("［メニュ］");
  add("年利");
  for (int k = 0; k < plan::kOptions; ++k) {
    if (!(plan::ritut[0][k][c] > engine::eps)) continue;
    const OptionStages o = option_stages(k, c);
    for (int j = 0; j < o.count; ++j) {
      const double rate = o.stage[j].rate;
      const int years = o.stage[j].years;
      if (j > 0 && !(rate > engine::eps)) break;
      char* line = menu_text[n];
      if (j == 0) {
        std::snprintf(line, kLineBytes, "%1d: %5.2f%%", k + 1, rate);
      } else {
        std::snprintf(line, kLineBytes, "   %5.2f%%", rate);
      }
      if (years != -1) {
        const std::size_t len = std::strlen(line);
        std::snprintf(line + len, kLineBytes - len, "%2d", years);
      }
      menu_lines[n] = line;
      ++n;
      if (years == -1) break;
    }
  }
  add("A: その他");
  add(".: END");
  return static_cast<std::uint8_t>(n);
}

void take_option(int k, int c) {
  const int i = plan::ni;
  // A 0-year stage is skipped: the loan gets the stages that follow it.
  const OptionStages o = option_stages(k, c);
  int rest = plan::kterm[i];
  for (int j = 0; j < plan::kStages; ++j) {
    plan::ritu[j][i] = j < o.count ? plan::as_written(o.stage[j].rate) : 0;
    plan::ktrm[j][i] = static_cast<std::int16_t>(j < o.count ? o.stage[j].years : 0);
    if (plan::ktrm[j][i] == -1) {
      plan::ktrm[j][i] = static_cast<std::int16_t>(rest);
    } else {
      rest -= plan::ktrm[j][i];
    }
  }
  if (plan::nam[i] == 1 && plan::kterm[i] <= 10) {
    plan::ktrm[0][i] = plan::kterm[i];
    plan::ktrm[1][i] = 0;
    plan::ktrm[2][i] = 0;
    plan::ritu[2][i] = 0;
  }
  if (plan::mthod2[i] == 1 && same_rate(plan::ritu[0][i], plan::ritu[1][i])) {
    if (plan::ritu[2][i] >= engine::eps) {
      plan::ritu[1][i] = plan::ritu[2][i];
      plan::ritu[2][i] = 0;
    }
    plan::ktrm[0][i] = 10;
    plan::ktrm[1][i] = static_cast<std::int16_t>(plan::kterm[i] - 10);
    plan::ktrm[2][i] = 0;
    if (same_rate(plan::ritu[0][i], plan::ritu[1][i])) {
      plan::ritu[1][i] = 0;
      plan::ktrm[0][i] = plan::kterm[i];
      plan::ktrm[1][i] = 0;
    }
  }
  // A stage the term does not reach keeps no rate: no rate is shown that is not used.
  engine::drop_unused_rates();
  int row = kRateRow;
  for (int j = 0; j < plan::kStages; ++j) {
    if (plan::ritu[j][i] >= engine::eps) write_rate(row++, plan::ritu[j][i]);
  }
}

// The range is that of the rate as typed (99.9999999 is taken, held as 100.000000); a rate
// that six decimals make 0 is no rate.
bool valid_rate(double typed, double entered) { return typed > 0 && typed < 100 && entered > 0; }

// One "年利? " question with the field cursor under row `row`; the rate typed as the plan
// file holds it (six decimals), so the figures shown are those of the saved plan. Returns
// the rate as typed.
double ask_rate(int row) {
  plan::nl = static_cast<std::int16_t>(row);
  display::bars();
  ui::guidmsg("年利? ");
  double typed = r1;
  ui::getreal(&typed);
  r1 = plan::as_written(typed);
  display::bard();
  return typed;
}

void free_entry() {
  const int i = plan::ni;
  for (;;) {
    double typed = ask_rate(kRateRow);
    if (!(r1 > 0) && plan::ritu[0][i] >= engine::eps) typed = r1 = plan::ritu[0][i];
    write_rate(kRateRow, r1);
    if (valid_rate(typed, r1)) break;
  }

  for (int j = 0; j < plan::kStages; ++j) {
    plan::ktrm[j][i] = 0;
    plan::ritu[j][i] = 0;
  }
  plan::ritu[0][i] = r1;
  plan::ktrm[0][i] = plan::kterm[i];

  if (plan::nam[i] == 1 && plan::kterm[i] > 10) {
    for (;;) {
      const double typed = ask_rate(kRateRow + 1);
      write_rate(kRateRow + 1, r1);
      if (valid_rate(typed, r1)) break;
    }
    if (plan::mthod2[i] == 1) {
      plan::ritu[1][i] = r1;
      plan::ktrm[0][i] = 10;
      plan::ktrm[1][i] = static_cast<std::int16_t>(plan::kterm[i] - 10);
      if (same_rate(plan::ritu[0][i], plan::ritu[1][i])) {
        plan::ritu[1][i] = 0;
        plan::ktrm[0][i] = plan::kterm[i];
        plan::ktrm[1][i] = 0;
      }
    } else {
      plan::ktrm[0][i] = 5;
      plan::ktrm[1][i] = 5;
      plan::ktrm[2][i] = static_cast<std::int16_t>(plan::kterm[i] - 10);
      plan::ritu[1][i] = plan::ritu[0][i];
      plan::ritu[2][i] = r1;
      write_rate(kRateRow + 1, plan::ritu[1][i]);
      write_rate(kRateRow + 2, plan::ritu[2][i]);
    }
  }

  if (plan::nam[i] == 2 && plan::kterm[i] > 10 && plan::mthod2[i] != 1) {
    plan::ktrm[0][i] = 5;
    plan::ktrm[1][i] = static_cast<std::int16_t>(plan::kterm[i] - 5);
    plan::ritu[1][i] = plan::ritu[0][i];
    plan::nl = kRateRow + 1;
    write_rate(kRateRow + 1, plan::ritu[1][i]);
  }
}

}  // namespace

void nenri() {
  // A category outside the table (possible only from a loaded plan) offers no options.
  const int c = plan::nr;
  const bool known = c >= 0 && c < plan::kCategories;
  const std::uint8_t n = known ? build_menu(c) : [] {
    menu_lines[0] = "［メニュ］";
    menu_lines[1] = "年利";
    menu_lines[2] = "A: その他";
    menu_lines[3] = ".: END";
    return std::uint8_t{4};
  }();
  plan::cancel = 0;
  ui::menu_disp(n, menu_lines);
  for (;;) {
    plan::nl = kRateRow;
    display::bars();
    blank_rates();
    const std::uint8_t key = ui::inmenu();
    display::bard();
    if (key == '.') {
      plan::cancel = 1;
      return;
    }
    if (key >= '1' && key <= '4') {
      take_option(key - '1', c);
      return;
    }
    if (key == 'A' || key == 'a') {
      free_entry();
      return;
    }
  }
}

void reset() { rate_entry = RateEntry{}; }

}  // namespace entry
