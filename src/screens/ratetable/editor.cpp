// SPDX-License-Identifier: GPL-2.0-or-later
// The rate table screen ("4: 金利表更新"): the whole table, its in-place editor and its menu.
#include "screens/ratetable/editor.h"

#include <cmath>
#include <cstdio>

#include "display/draw.h"
#include "display/text.h"
#include "plan/plan.h"
#include "plan/rate_table.h"
#include "screens/hardcopy/hardcopy.h"
#include "ui/field.h"
#include "ui/menu.h"

namespace ratetable {

const std::int16_t ltl[8] = {4, 9, 12, 14, 16, 18, 20, 22};

namespace {

const char* const kMenu[] = {
    "［メニュ］", " ", "1: 利率変更", "2: 金利表更新", "H: ﾊｰﾄﾞｺﾋﾟｰ", ".: END",
};

std::int16_t rate_column(int stage) { return static_cast<std::int16_t>(30 + 10 * stage); }

void write_at(int col, int row, const char* text) {
  display::locate(static_cast<std::int16_t>(col), static_cast<std::int16_t>(row));
  display::dsptext(text);
}

std::string rate_text(double rate) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%5.2f%%", rate);
  return buf;
}

std::string years_text(std::int16_t years) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2d", years);
  return buf;
}

// The underline under a field of the table, in pixels (the whole-screen view is in force).
void underline(int x1, int x2, int row, std::int16_t colour) {
  const double y = 19.0 * (row + 1) - 2;
  display::hline(x1, y, x2, y, colour);
}

// Reads one category digit 1-5; -1 on Enter.
int read_category() {
  ui::guidmsg("番号? ");
  for (;;) {
    const std::int16_t key = ui::inkey();
    if (key == ui::kEnter) return -1;
    if (key >= '1' && key <= '5') return key - '1';
  }
}

void edit_rate(int c, int k, int s) {
  const int col = rate_column(s);
  const int row = ltl[c] + k;
  double rate = plan::ritut[s][k][c];
  underline(8 * col - 8, 8 * col + 48, row, plan::gcy);
  do {
    ui::guidmsg("利率? ");
    ui::getreal(&rate);
  } while (!(rate >= 0.0 && rate < 100.0));
  plan::ritut[s][k][c] = rate;
  write_at(col, row, rate_text(rate).c_str());
  underline(8 * col - 8, 8 * col + 48, row, plan::gcb);
}

void edit_years(int c, int k, int s) {
  const int col = rate_column(s);
  const int row = ltl[c] + k;
  underline(8 * col + 56, 8 * col + 72, row, plan::gcy);
  double years = plan::ktrmt[s][k][c];
  for (;;) {
    ui::guidmsg("期間? ");
    ui::getreal(&years);
    years = std::trunc(years);
    if (years >= -1.0 && years <= 10.0) break;
  }
  plan::ktrmt[s][k][c] = static_cast<std::int16_t>(years);
  write_at(col + 7, row, years_text(plan::ktrmt[s][k][c]).c_str());
  underline(8 * col + 56, 8 * col + 72, row, plan::gcb);
}

}  // namespace

void kinri_prt() {
  display::cls(3);
  write_at(20, 1, "金　利　表　更　新");
  write_at(45, 3, "段階性金利");
  char buf[64];
  for (int c = 0; c < plan::kCategories; ++c) {
    std::snprintf(buf, sizeof buf, "%2d          %s", c + 1, plan::tnam[c]);
    write_at(3, ltl[c], buf);
    for (int k = 0; k < plan::kOptions; ++k) {
      if (plan::ktrmt[0][k][c] == 0) continue;
      const int row = ltl[c] + k;
      std::snprintf(buf, sizeof buf, "%1d", k + 1);
      write_at(24, row, buf);
      for (int s = 0; s < plan::kStages; ++s) {
        if (plan::ktrmt[s][k][c] == 0) continue;
        const std::string text = rate_text(plan::ritut[s][k][c]) + " " + years_text(plan::ktrmt[s][k][c]);
        write_at(rate_column(s), row, text.c_str());
      }
    }
  }
}

void briupd() {
  const int c = read_category();
  if (c < 0) return;
  for (int k = 0; k < plan::kOptions; ++k) {
    if (plan::ktrmt[0][k][c] == 0) break;  // options are changed, never added
    for (int s = 0; s < plan::kStages; ++s) {
      edit_rate(c, k, s);
      edit_years(c, k, s);
      if (plan::ktrmt[s][k][c] == -1) break;  // runs to the end of the term: no further stage
    }
    ui::guidclr();
  }
}

void dskin() {
  switch (plan::read_table_file()) {
    case plan::TableFile::missing:
    case plan::TableFile::unreadable:
      ui::bell(3);
      ui::errmsg("File not exist");
      break;
    default:
      break;
  }
}

void kinri_dskout() {
  // Written through a temporary file: a failed write keeps the old table file.
  // "金利表更新中" once the file is open.
  switch (plan::write_table_file([] { ui::guidmsg("金利表更新中"); })) {
    case plan::TableFile::open_failed:
      ui::errmsg("File open err");
      break;
    case plan::TableFile::write_failed:
      ui::errmsg("File write err");
      break;
    default:
      break;
  }
}

void akinri() {
  kinri_prt();
  for (;;) {
    ui::menu_disp(6, kMenu);
    switch (ui::inmenu()) {
      case '1':
        briupd();
        break;
      case '2':
        kinri_dskout();
        break;
      case 'H':
        hardcopy::hard_copy();
        break;
      case '.':
        return;
      default:
        break;
    }
  }
}

}  // namespace ratetable
