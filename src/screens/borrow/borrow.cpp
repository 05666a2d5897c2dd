// SPDX-License-Identifier: GPL-2.0-or-later
// The borrowable-amount screen of the extended mode: income, burden limit, rate, term and other loans give the largest
// loan.
#include "screens/borrow/borrow.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "display/draw.h"
#include "engine/amount.h"
#include "plan/plan.h"
#include "platform/encoding.h"
#include "screens/extended_ui/ask.h"
#include "screens/extended_ui/screen_loop.h"
#include "ui/menu.h"

namespace borrow {

namespace {

const char* const kMenu[] = {"［借入可能］", " ", "1: 条件入力", "H: ﾊｰﾄﾞｺﾋﾟｰ", ".: END"};

constexpr double kLargestIncomeMan = 100000000;  // 万, as loan-schedule takes it
constexpr int kLabelCol = 4;
constexpr int kFigureCol = 24;
constexpr int kWidth = 14;

// A number typed in 万 or percent, to whole units of 1/10,000 (yen for 万).
std::int64_t e4(double v) { return std::llround(v * 10000); }

std::string percent_text(std::int64_t scaled_e4) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f%%", static_cast<double>(scaled_e4) / 10000);
  return buf;
}

}  // namespace

std::optional<engine::BorrowableQuery> ask_query() {
  engine::BorrowableQuery q;
  const auto income = extended_ui::ask_in("年収(万)? ", 0, kLargestIncomeMan, true, false, std::nullopt);
  if (!income) return std::nullopt;
  q.income_yen = e4(*income);
  const auto ratio = extended_ui::ask_in("負担率(%)? ", 0, 100, true, false, -1.0);
  if (!ratio) return std::nullopt;
  q.ratio_e4 = *ratio < 0 ? engine::standard_ratio_e4(q.income_yen) : e4(*ratio);
  const auto rate = extended_ui::ask_in("審査金利(%)? ", 0, 100, false, true, std::nullopt);
  if (!rate) return std::nullopt;
  q.rate = *rate;
  const auto years = extended_ui::ask_whole("返済年数? ", 1, 50);
  if (!years) return std::nullopt;
  q.years = static_cast<int>(*years);
  const auto debts = extended_ui::ask_in("他の借入(万)? ", 0, kLargestIncomeMan, false, false, 0.0);
  if (!debts) return std::nullopt;
  q.debts_yen = e4(*debts);
  return q;
}

void show(const engine::BorrowableQuery& q) {
  const engine::Borrowable b = engine::borrowable(q);
  using extended_ui::put;
  using extended_ui::put_yen;
  display::cls(3);
  put(2, 1, "借入可能額");
  struct Row {
    const char* label;
    std::string text;
  };
  char rate[32], years[16];
  std::snprintf(rate, sizeof rate, "%.3f%%", q.rate);
  std::snprintf(years, sizeof years, "%d年", q.years);
  const Row rows[] = {
      {"年収", engine::intchrcom(static_cast<double>(q.income_yen), kWidth) + "円"},
      {"返済負担率", percent_text(q.ratio_e4)},
      {"審査金利", rate},
      {"返済期間", years},
      {"他の借入の年返済", engine::intchrcom(static_cast<double>(q.debts_yen), kWidth) + "円"},
      {"年間返済の上限", engine::intchrcom(static_cast<double>(b.annual_limit), kWidth) + "円"},
  };
  int row = 3;
  for (const Row& r : rows) {
    put(kLabelCol, row, r.label);
    // Right-aligned with the yen figures' last digit, or with their "円".
    const int end = r.text.ends_with("円") ? kFigureCol + kWidth + 2 : kFigureCol + kWidth;
    put(end - platform::display_columns(r.text), row, r.text);
    ++row;
  }
  ++row;
  put(kLabelCol, row, "借入可能額", 14);
  put_yen(kFigureCol, row, static_cast<double>(b.amount_man) * plan::man, kWidth);
  put(kFigureCol + kWidth, row, "円");
  ++row;
  put(kLabelCol, row, "毎月返済額");
  put_yen(kFigureCol, row, b.monthly_instalment, kWidth);
  put(kFigureCol + kWidth, row, "円");
}

void aborrow() { extended_ui::conditions_screen(kMenu, ask_query, show); }

}  // namespace borrow
