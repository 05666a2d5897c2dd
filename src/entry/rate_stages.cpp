// Rate-stage entry of one loan: the options of the rate table or typed rates.
#include "entry/rate_stages.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "calc/amount.h"
#include "calc/schedule.h"
#include "display/draw.h"
#include "display/text.h"
#include "ratetable/rate_table.h"
#include "shell/plan.h"
#include "ui/field.h"
#include "ui/menu.h"

namespace entry {

// Kept apart from calc::r1, so the graduated calculation's effective rate never
// turns up as a typed rate.
double r1 = 0;

namespace {

constexpr int kMenuLines = 16;
constexpr int kLineBytes = 32;  // 15 display columns at most; room for UTF-8

// The rate menu of the current call; the menu keeps pointers to these lines.
char menu_text[kMenuLines][kLineBytes];
const char* menu_lines[kMenuLines];

constexpr int kRateRow = 13;  // rows 13-15 hold the rates of stages 0-2

void write_rate(int row, double rate) {
  display::locate(display::fnpx(shell::ni), static_cast<std::int16_t>(row));
  display::dsptext(calc::rate_text(rate));
}

void blank_rates() {
  for (int row = kRateRow; row < kRateRow + 3; ++row) {
    display::locate(display::fnpx(shell::ni), static_cast<std::int16_t>(row));
    display::dsptext("          ");
  }
}

bool same_rate(double a, double b) { return std::fabs(a - b) <= calc::eps; }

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
  for (int k = 0; k < ratetable::kOptions; ++k) {
    if (!(ratetable::ritut[0][k][c] > calc::eps)) continue;
    for (int j = 0; j < ratetable::kStages; ++j) {
      const double rate = ratetable::ritut[j][k][c];
      const int years = ratetable::ktrmt[j][k][c];
      if (j > 0 && !(rate > calc::eps)) break;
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
  const int i = shell::ni;
  int rest = shell::kterm[i];
  for (int j = 0; j < shell::kStages; ++j) {
    shell::ritu[j][i] = ratetable::ritut[j][k][c];
    shell::ktrm[j][i] = ratetable::ktrmt[j][k][c];
    if (shell::ktrm[j][i] == -1) {
      shell::ktrm[j][i] = static_cast<std::int16_t>(rest);
    } else {
      rest -= shell::ktrm[j][i];
    }
  }
  if (shell::nam[i] == 1 && shell::kterm[i] <= 10) {
    shell::ktrm[0][i] = shell::kterm[i];
    shell::ktrm[1][i] = 0;
    shell::ktrm[2][i] = 0;
    shell::ritu[2][i] = 0;
  }
  if (shell::mthod2[i] == 1 && same_rate(shell::ritu[0][i], shell::ritu[1][i])) {
    if (shell::ritu[2][i] >= calc::eps) {
      shell::ritu[1][i] = shell::ritu[2][i];
      shell::ritu[2][i] = 0;
    }
    shell::ktrm[0][i] = 10;
    shell::ktrm[1][i] = static_cast<std::int16_t>(shell::kterm[i] - 10);
    shell::ktrm[2][i] = 0;
    if (same_rate(shell::ritu[0][i], shell::ritu[1][i])) {
      shell::ritu[1][i] = 0;
      shell::ktrm[0][i] = shell::kterm[i];
      shell::ktrm[1][i] = 0;
    }
  }
  int row = kRateRow;
  for (int j = 0; j < shell::kStages; ++j) {
    if (shell::ritu[j][i] >= calc::eps) write_rate(row++, shell::ritu[j][i]);
  }
}

bool valid_rate(double r) { return r > 0 && r < 100; }

// One "年利? " question with the field cursor under row `row`.
void ask_rate(int row) {
  shell::nl = static_cast<std::int16_t>(row);
  display::bars();
  ui::guidmsg("年利? ");
  ui::getreal(&r1);
  display::bard();
}

void free_entry() {
  const int i = shell::ni;
  do {
    ask_rate(kRateRow);
    if (!(r1 > 0) && shell::ritu[0][i] >= calc::eps) r1 = shell::ritu[0][i];
    write_rate(kRateRow, r1);
  } while (!valid_rate(r1));

  for (int j = 0; j < shell::kStages; ++j) {
    shell::ktrm[j][i] = 0;
    shell::ritu[j][i] = 0;
  }
  shell::ritu[0][i] = r1;
  shell::ktrm[0][i] = shell::kterm[i];

  if (shell::nam[i] == 1 && shell::kterm[i] > 10) {
    do {
      ask_rate(kRateRow + 1);
      write_rate(kRateRow + 1, r1);
    } while (!valid_rate(r1));
    if (shell::mthod2[i] == 1) {
      shell::ritu[1][i] = r1;
      shell::ktrm[0][i] = 10;
      shell::ktrm[1][i] = static_cast<std::int16_t>(shell::kterm[i] - 10);
      if (same_rate(shell::ritu[0][i], shell::ritu[1][i])) {
        shell::ritu[1][i] = 0;
        shell::ktrm[0][i] = shell::kterm[i];
        shell::ktrm[1][i] = 0;
      }
    } else {
      shell::ktrm[0][i] = 5;
      shell::ktrm[1][i] = 5;
      shell::ktrm[2][i] = static_cast<std::int16_t>(shell::kterm[i] - 10);
      shell::ritu[1][i] = shell::ritu[0][i];
      shell::ritu[2][i] = r1;
      write_rate(kRateRow + 1, shell::ritu[1][i]);
      write_rate(kRateRow + 2, shell::ritu[2][i]);
    }
  }

  if (shell::nam[i] == 2 && shell::kterm[i] > 10 && shell::mthod2[i] != 1) {
    shell::ktrm[0][i] = 5;
    shell::ktrm[1][i] = static_cast<std::int16_t>(shell::kterm[i] - 5);
    shell::ritu[1][i] = shell::ritu[0][i];
    shell::nl = kRateRow + 1;
    write_rate(kRateRow + 1, shell::ritu[1][i]);
  }
}

}  // namespace

void nenri() {
  // A category outside the table (possible only from a loaded plan) offers no options.
  const int c = shell::nr;
  const bool known = c >= 0 && c < ratetable::kCategories;
  const std::uint8_t n = known ? build_menu(c) : [] {
    menu_lines[0] = "［メニュ］";
    menu_lines[1] = "年利";
    menu_lines[2] = "A: その他";
    menu_lines[3] = ".: END";
    return std::uint8_t{4};
  }();
  shell::cancel = 0;
  ui::menu_disp(n, menu_lines);
  for (;;) {
    shell::nl = kRateRow;
    display::bars();
    blank_rates();
    const std::uint8_t key = ui::inmenu();
    display::bard();
    if (key == '.') {
      shell::cancel = 1;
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

void reset() { r1 = 0; }

}  // namespace entry
