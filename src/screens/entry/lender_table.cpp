// SPDX-License-Identifier: GPL-2.0-or-later
// The lender table: the plan in five columns, its command menu and the step-by-step entry of one loan.
#include "screens/entry/lender_table.h"

#include <cstdio>
#include <string>

#include "display/draw.h"
#include "display/text.h"
#include "engine/amount.h"
#include "engine/schedule.h"
#include "plan/plan.h"
#include "platform/encoding.h"
#include "screens/entry/driver.h"
#include "screens/entry/first_year_menu.h"
#include "screens/entry/rate_stages.h"
#include "screens/files/plan_commands.h"
#include "screens/hardcopy/hardcopy.h"
#include "ui/field.h"
#include "ui/menu.h"

namespace entry {

namespace {

struct FixedText {
  std::int16_t col, row;
  const char* text;
};

const FixedText kFixedTexts[] = {
    {14, 1, "ホミナ.ケトラ　計算の デ-タ  入力"},
    {2, 5, "融　資　先"},
    {2, 6, "融　資　額"},
    {4, 7, "毎月償還"},
    {4, 8, "ボ－ナス"},
    {2, 9, "返済期間"},
    {2, 10, "返済方式"},
    {2, 13, "金　利 (1)"},
    {2, 14, "       (2)"},
    {2, 15, "       (3)"},
    {2, 17, "毎月償還額"},
    {2, 18, "ボ－ナス額"},
    {2, 19, "年間返済計"},
    {2, 21, "総合計"},
    {10, 21, "毎月償還額"},
    {10, 22, "ボ－ナス額"},
    {10, 23, "年間返済計"},
    {52, 22, "C/R ｽｷｯﾌﾟ"},
    {52, 23, " .  ｷｬﾝｾﾙ"},
};

const char* const kCommandMenu[] = {
    "［メニュ］", "処理番号",      "1: 融資先 １",  "2: 融資先 ２", "3: 融資先 ３", "4: 融資先 ４", "5: 融資先 ５",
    "C: クリア",  "S: デ－タ保存", "L: デ－タ読込", "D: ﾌｧｲﾙ削除",  "H: ﾊｰﾄﾞｺﾋﾟｰ",  ".: END",
};
const char* const kCategoryMenu[] = {
    "［メニュ］",  "融資先名",    "1: 公    庫", "2: 年  　金", "3: 財  　形", "4: 都市銀行",
    "5: 信託銀行", "6: 住宅融資", "7: 社内融資", "8: その他",   ".: END",
};
const char* const kMethodMenu[] = {
    "［メニュ］", "返済方法", "1: 元利均等", "2: 元本均等", "3: 元利逓増", ".: END",
};
const char* const kStepMenu[] = {
    "［メニュ］", "ステップ償還", "1: 利用しない", "2: ｽﾃｯﾌﾟ利用", "3: ゆとり利用", ".: END",
};

template <std::size_t N>
constexpr std::uint8_t count_of(const char* const (&)[N]) {
  return static_cast<std::uint8_t>(N);
}

constexpr int kNameColumns = 8;  // width of the name cells (category, method, step option)

std::int16_t slot_column(int i) { return display::fnpx(static_cast<std::int16_t>(i)); }

void write_cell(int col, int row, const std::string& text) {
  display::locate(static_cast<std::int16_t>(col), static_cast<std::int16_t>(row));
  display::dsptext(text.c_str());
}

std::string amount_cell(double value) { return engine::intchrcom(value, 8) + "万"; }

std::string term_cell(int years) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%8d年", years);
  return buf;
}

std::string rate_cell(double rate) { return engine::rate_text(rate); }

// A name drawn over the whole cell, so that a shorter name leaves nothing of a
// longer one behind.
std::string name_cell(const char* name) {
  std::string s = name;
  for (int pad = kNameColumns - platform::display_columns(s); pad > 0; --pad) s += ' ';
  return s;
}

// name_of(table, code): the name of a 1-based code, or nothing for a code
// outside the table (a loaded plan is not checked).
const char* name_of(const char* const* table, int count, int code) {
  return (code >= 1 && code <= count) ? table[code - 1] : nullptr;
}

void write_name(int i, int row, const char* const* table, int count, int code) {
  if (const char* name = name_of(table, count, code)) write_cell(slot_column(i) + 2, row, name_cell(name));
}

void write_numeral(int i, int colour) {
  display::color(static_cast<std::int16_t>(colour));
  write_cell(slot_column(i) + 5, 4, plan::tren[i]);
}

// One choice field: the menu, the field cursor under the cell, the name of the
// choice in the cell. Returns the digit chosen, 0 after ".".
int choice_field(std::int16_t& value, std::int16_t row, const char* const* menu, std::uint8_t entries,
                 const char* const* names, int choices) {
  const int i = plan::ni;
  plan::cancel = 0;
  ui::menu_disp(entries, menu);
  for (;;) {
    plan::nl = row;
    display::bars();
    if (value > 0) write_name(i, row, names, choices, value);
    const std::uint8_t key = ui::inmenu();
    display::bard();
    if (key == '.') {
      plan::cancel = 1;
      return 0;
    }
    if (key >= '1' && key < '1' + choices) {
      value = static_cast<std::int16_t>(key - '0');
      write_name(i, row, names, choices, value);
      return value;
    }
  }
}

bool amount_above_zero(double v) { return v > 0; }
bool amount_not_negative(double v) { return v >= 0; }
bool term_in_range(double v) { return v >= 1 && v <= 35; }

ui::DigitField amount_field(std::int16_t row, const char* upper, bool (*rule)(double)) {
  ui::DigitField f;
  f.upper = upper;
  f.lower = "金額? ";
  f.col = slot_column(plan::ni);
  f.row = row;
  f.maximum = 6;
  f.form = ui::DigitForm::amount;
  f.acceptable = rule;
  return f;
}

}  // namespace

void hdr1() {
  display::gclr();
  display::color(15);
  for (const FixedText& t : kFixedTexts) write_cell(t.col, t.row, t.text);
  for (int i = 0; i < plan::kSlots; ++i) write_cell(slot_column(i) + 5, 4, plan::tren[i]);
}

void hyoprt() {
  engine::tsm = 0;
  engine::tsb = 0;
  engine::tht = 0;
  display::color(plan::gcf);
  for (int i = 0; i < plan::kSlots; ++i) {
    if (plan::iexist[i] != 1) continue;
    const int c = slot_column(i);
    write_name(i, 5, plan::tnam, 8, plan::nam[i]);
    write_cell(c, 6, amount_cell(plan::rentl[i]));
    write_cell(c, 7, amount_cell(plan::rentm[i]));
    write_cell(c, 8, amount_cell(plan::rentb[i]));
    write_cell(c, 9, term_cell(plan::kterm[i]));
    write_name(i, 10, plan::tmhd1, 3, plan::mthod1[i]);
    write_name(i, 11, plan::tmhd2, 3, plan::mthod2[i]);
    if (plan::mthod1[i] == 3) write_cell(c, 11, rate_cell(engine::pr[i] * 100));
    int row = 13;
    for (int j = 0; j < plan::kStages; ++j) {
      if (plan::ritu[j][i] >= engine::eps) write_cell(c, row++, rate_cell(plan::ritu[j][i]));
    }
    engine::tsm += engine::sm[i];
    engine::tsb += engine::sb[i];
    engine::tht += engine::ht[i];
    write_cell(c, 17, first_year_cell(engine::sm[i]));
    write_cell(c, 18, first_year_cell(engine::sb[i]));
    write_cell(c, 19, first_year_cell(engine::ht[i]));
  }
  if (engine::tht > 0) {
    write_cell(24, 21, engine::intchrcom(engine::tsm, 12));
    write_cell(24, 22, engine::intchrcom(engine::tsb, 12));
    write_cell(24, 23, engine::intchrcom(engine::tht, 12));
  }
}

void selct(std::int16_t* code) {
  ui::menu_disp(count_of(kCommandMenu), kCommandMenu);
  for (;;) {
    const std::uint8_t key = ui::inmenu();
    switch (key) {
      case '.':
        *code = 0;
        return;
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
        *code = static_cast<std::int16_t>(key - '0');
        return;
      case 'S':
        *code = 6;
        return;
      case 'L':
        *code = 7;
        return;
      case 'C':
        *code = 8;
        return;
      case 'D':
        *code = 9;
        return;
      case 'H':
        hardcopy::hard_copy();
        break;
      default:
        break;
    }
  }
}

void karinam() {
  const int k = choice_field(plan::nam[plan::ni], 5, kCategoryMenu, count_of(kCategoryMenu), plan::tnam, 8);
  if (k > 0) plan::nr = static_cast<std::int16_t>(k - 1);
}

void karigak() { ui::digit_field(plan::rentl[plan::ni], amount_field(6, "融資額", amount_above_zero)); }

void karigak1() {
  const int i = plan::ni;
  if (!ui::digit_field(plan::rentm[i], amount_field(7, "毎月償還", amount_not_negative))) return;
  plan::rentb[i] = plan::rentl[i] - plan::rentm[i];
  write_cell(slot_column(i), 8, amount_cell(plan::rentb[i]));
}

void hentrm() {
  ui::DigitField f;
  f.upper = "返済期間";
  f.lower = "年数? ";
  f.col = slot_column(plan::ni);
  f.row = 9;
  f.maximum = 3;
  f.form = ui::DigitForm::term;
  f.acceptable = term_in_range;
  f.zero_when_refused = true;
  ui::digit_field(plan::kterm[plan::ni], f);
}

void henmet() {
  const int i = plan::ni;
  const int k = choice_field(plan::mthod1[i], 10, kMethodMenu, count_of(kMethodMenu), plan::tmhd1, 3);
  if (k == 0) return;
  plan::mthod2[i] = 1;
  plan::nr = static_cast<std::int16_t>(plan::nam[i] - 1);
  if (k == 1 && plan::nr >= 0 && plan::nr <= 2 && plan::kterm[i] > 15) stepa();
}

void stepa() { choice_field(plan::mthod2[plan::ni], 11, kStepMenu, count_of(kStepMenu), plan::tmhd2, 3); }

void enter_loan(std::int16_t i) {
  plan::ni = i;
  write_numeral(i, plan::gcr);
  display::color(plan::gcf);
  int step = 1;
  while (step >= 1 && step <= 9) {
    switch (step) {
      case 1:
        karinam();
        step = plan::cancel ? 0 : 2;
        break;
      case 2:
        karigak();
        step = plan::cancel ? 1 : 3;
        break;
      case 3:
        karigak1();
        step = plan::cancel ? 2 : 4;
        break;
      case 4:
        hentrm();
        step = plan::cancel ? 3 : 5;
        break;
      case 5:
        henmet();
        step = plan::cancel ? 4 : 6;
        break;
      case 6:
        nenri();
        step = plan::cancel ? 5 : 7;
        break;
      case 7:
        engine::ntabl();
        step = 8;
        break;
      case 8:
        if (plan::mthod1[i] == 3) {
          grin();
          if (plan::cancel) {
            step = 6;
            break;
          }
        }
        step = 9;
        break;
      case 9:
        entry::calc();
        step = 10;
        break;
    }
  }
  write_numeral(i, plan::gcf);
}

void adatain() {
  for (;;) {
    hdr1();
    hyoprt();
    bool redraw = false;
    while (!redraw) {
      std::int16_t code = 0;
      selct(&code);
      switch (code) {
        case 0:
          return;
        case 6:
          files::asave();
          break;
        case 7:
          files::aload();
          break;
        case 8:
          files::adelete();
          redraw = true;
          break;
        case 9:
          files::file_delete();
          break;
        default:
          enter_loan(static_cast<std::int16_t>(code - 1));
          break;
      }
    }
  }
}

}  // namespace entry
