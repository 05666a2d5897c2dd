// SPDX-License-Identifier: GPL-2.0-or-later
// The variable-rate screen of the extended mode: a slot under a rate rise and a review rule, year by year, with its
// totals.
#include "screens/variable/variable.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "display/draw.h"
#include "engine/amount.h"
#include "engine/plan_summary.h"
#include "plan/plan.h"
#include "platform/encoding.h"
#include "screens/extended_ui/ask.h"
#include "screens/hardcopy/hardcopy.h"
#include "screens/listing/listing.h"
#include "ui/menu.h"

namespace variable {

namespace {

const char* const kMenu[] = {"［変動金利］", " ", "1: 条件入力", "N: 次　頁", "B: 前　頁", "H: ﾊｰﾄﾞｺﾋﾟｰ", ".: END"};

constexpr engine::RateE6 kE6 = 1'000'000;
constexpr double kHighestRate = 100;  // percent, as loan-schedule takes rates: below 100

// The totals: a label, then four figures of 14 columns.
constexpr int kTotalsRow = 4;
constexpr int kTotalsCol = 8;
constexpr int kTotalsWidth = 14;

// The table: each column by the cell after its last one; figures right-aligned.
constexpr int kHeadRow = 7;
constexpr int kFirstRow = 9;
constexpr int kYearEnd = 2, kRateEnd = 9, kPaymentEnd = 20, kPrincipalEnd = 31, kInterestEnd = 42, kUnpaidEnd = 53,
              kBalanceEnd = 66;

// A rate as typed: its percent in thousandths at most, so that the screen's
// three decimals show every rate the rules make from the plan's.
bool in_thousandths(double percent) { return engine::rate_e6(percent) % 1000 == 0; }

std::optional<double> ask_rate(const char* question, std::optional<double> empty) {
  for (;;) {
    const auto v = extended_ui::ask_in(question, 0, kHighestRate, false, true, empty);
    if (!v || *v == empty || in_thousandths(*v)) return v;
  }
}

// "2.375": a rate to three decimals, rounded half up from millionths.
std::string rate_text(engine::RateE6 rate) {
  const long long th = (rate + 500) / 1000;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld.%03lld", th / 1000, th % 1000);
  return buf;
}

void put_right(int end, int row, const std::string& text, std::int16_t colour = 15) {
  extended_ui::put(end - platform::display_columns(text), row, text, colour);
}

// A figure over the `width` columns before end, right-aligned after at least one blank.
void put_figure(int end, int width, int row, double yen) {
  extended_ui::put(end - width, row, engine::column_figure(yen, width));
}

// Why slot i has no variable-rate form, on the upper guide row ("" when it has one).
std::string refusal(int i) {
  if (plan::mthod1[i] == 3) return std::string(plan::tmhd1[2]) + "は";
  if (plan::mthod1[i] == 1 && (plan::mthod2[i] == 2 || plan::mthod2[i] == 3)) {
    std::string step = plan::tmhd2[plan::mthod2[i] - 1];
    while (!step.empty() && step.back() == ' ') step.pop_back();
    return step + "は";
  }
  return "";
}

std::string conditions(const Request& r) {
  std::string text = "金利上昇";
  if (const auto& rise = r.rules.rise) {
    char buf[96];
    std::snprintf(buf, sizeof buf, ": %d年目から毎年 +%s%%", rise->from_year, rate_text(rise->step).c_str());
    text += buf;
    if (rise->max) text += "  上限 " + rate_text(*rise->max) + "%";
  } else {
    text += "なし";
  }
  text += r.rules.review == engine::Review::every ? "  見直し毎回" : "  5年・125%ルール";
  return text;
}

engine::VariableSchedule schedule_of(const Request& r) {
  return engine::repay_variable(engine::variable_loan(engine::slot_terms(static_cast<std::int16_t>(r.slot)), r.rules));
}

void totals_block(const Request& r) {
  const engine::SlotSummary v = engine::variable_plan_summary(r.slot, {}, r.rules).slots.front();
  const engine::SlotSummary f = engine::plan_summary(r.slot, {}).slots.front();
  const char* const heads[] = {"総返済額", "利息総額", "最高月返済額", "未払利息精算"};
  for (int k = 0; k < 4; ++k) put_right(kTotalsCol + (k + 1) * kTotalsWidth, kTotalsRow, heads[k]);
  const auto figures = [&](int row, const char* label, const double* values, int n) {
    extended_ui::put(0, row, label);
    for (int k = 0; k < n; ++k) put_figure(kTotalsCol + (k + 1) * kTotalsWidth, kTotalsWidth, row, values[k]);
  };
  const double variable[] = {v.now.total_paid, v.now.total_interest, v.highest_monthly, v.unpaid_settled};
  const double fixed[] = {f.now.total_paid, f.now.total_interest};
  figures(kTotalsRow + 1, "変動金利", variable, 4);
  figures(kTotalsRow + 2, "固定金利", fixed, 2);
}

void table_heads() {
  struct Head {
    int end;
    const char* upper;
    const char* lower;
  };
  const Head heads[] = {
      {kYearEnd, "年", ""},
      {kRateEnd, "金利", "(%)"},
      {kPaymentEnd, "年間", "支払額"},
      {kPrincipalEnd, "年間元金", "償還額"},
      {kInterestEnd, "年間利息", "支払額"},
      {kUnpaidEnd, "未払", "利息"},
      {kBalanceEnd, "年末元金", "の残高"},
  };
  for (const Head& h : heads) {
    put_right(h.end, kHeadRow, h.upper);
    put_right(h.end, kHeadRow + 1, h.lower);
  }
}

}  // namespace

std::optional<Request> ask_request() {
  Request r;
  const std::optional<int> slot = extended_ui::ask_slot("変動金利");
  if (!slot) return std::nullopt;
  r.slot = *slot;
  if (const std::string why = refusal(r.slot); !why.empty()) {
    // The engine has no variable-rate form of these loans.
    ui::guidmsg2(why.c_str(), "");
    ui::errmsg("変動金利不可");
    return std::nullopt;
  }
  const auto step = ask_rate("上昇幅(%)? ", 0.0);
  if (!step) return std::nullopt;
  if (*step > 0) {
    engine::RateRise rise;
    rise.step = engine::rate_e6(*step);
    const auto from = extended_ui::ask_whole("開始年目? ", 1, plan::kterm[r.slot]);
    if (!from) return std::nullopt;
    rise.from_year = static_cast<int>(*from);
    const auto ceiling = ask_rate("上限金利(%)? ", -1.0);
    if (!ceiling) return std::nullopt;
    if (*ceiling >= 0) rise.max = engine::rate_e6(*ceiling);
    r.rules.rise = rise;
  }
  const char review = extended_ui::ask_key("1:5年・125%", "2:見直し毎回", "12");
  if (review == '.') return std::nullopt;
  r.rules.review = review == '1' ? engine::Review::five_year_cap : engine::Review::every;
  return r;
}

int last_year(const Request& r) { return std::max(engine::totals(schedule_of(r).figures).last_year, 1); }

void show(const Request& r, int first) {
  const engine::VariableSchedule s = schedule_of(r);
  const int last = std::max(engine::totals(s.figures).last_year, 1);

  display::cls(3);
  plan::ni = static_cast<std::int16_t>(r.slot);
  listing::hdrprt();
  extended_ui::put(0, 3, conditions(r));
  totals_block(r);
  table_heads();
  for (int y = first; y <= last && y < first + kPageYears; ++y) {
    const engine::VariableRow v = engine::year_row(s, y);
    const int row = kFirstRow + y - first;
    char year[8];
    std::snprintf(year, sizeof year, "%2d", y);
    extended_ui::put(0, row, year);
    put_right(kRateEnd, row, rate_text(v.rate));
    put_figure(kPaymentEnd, kPaymentEnd - kRateEnd, row, v.figures.payment);
    put_figure(kPrincipalEnd, kPrincipalEnd - kPaymentEnd, row, v.figures.principal);
    put_figure(kInterestEnd, kInterestEnd - kPrincipalEnd, row, v.figures.interest);
    put_figure(kUnpaidEnd, kUnpaidEnd - kInterestEnd, row, v.unpaid);
    put_figure(kBalanceEnd, kBalanceEnd - kUnpaidEnd, row, v.figures.balance);
  }
}

void avariable() {
  if (extended_ui::slots_in_use().empty()) {
    ui::errmsg("ﾃﾞｰﾀ未入力");
    return;
  }
  std::optional<Request> r = ask_request();
  if (!r) return;
  int first = 1;
  show(*r, first);
  for (;;) {
    ui::menu_disp(sizeof kMenu / sizeof kMenu[0], kMenu);
    switch (ui::inmenu()) {
      case '1':
        if (auto again = ask_request()) {
          r = again;
          first = 1;
          show(*r, first);
        }
        break;
      case 'N':
        if (first + kPageYears <= last_year(*r)) show(*r, first += kPageYears);
        break;
      case 'B':
        if (first > 1) show(*r, first -= kPageYears);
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

}  // namespace variable
