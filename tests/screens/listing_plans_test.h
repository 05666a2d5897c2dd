// SPDX-License-Identifier: GPL-2.0-or-later
// Plans for the listing and graph scenario tests: program state reset and loans computed by the engine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "display/view.h"
#include "engine/schedule.h"
#include "plan/plan.h"
#include "platform/encoding.h"
#include "platform/headless_backend.h"
#include "platform/printer_port.h"
#include "screens/graph/graph.h"
#include "screens/listing/listing.h"
#include "screens/main_loop.h"
#include "support/harness.h"
#include "ui/menu.h"

namespace listing_test {

// One loan as the lender table would leave it (amounts in 万).
struct Loan {
  std::int16_t nam = 4;  // 都市銀行
  double rentl = 0;
  double rentm = 0;
  std::int16_t kterm = 0;
  std::int16_t mthod1 = 1;
  std::int16_t mthod2 = 1;
  std::int16_t ktrm[3] = {0, 0, 0};  // 0 in stage 0: the whole term
  double ritu[3] = {0, 0, 0};
};

// Everything the listing and graph screens read, back at program start, on a
// fresh headless platform with the memory printer.
inline void reset_all() {
  support::reset_platform();
  screens::reset_program();
}

// Puts the loan into slot i and computes it as the lender table does at the end
// of an entry (graduated loans take the level first-year payment).
inline void put_loan(int i, const Loan& l) {
  plan::nam[i] = l.nam;
  plan::rentl[i] = l.rentl;
  plan::rentm[i] = l.rentm;
  plan::rentb[i] = l.rentl - l.rentm;
  plan::kterm[i] = l.kterm;
  plan::mthod1[i] = l.mthod1;
  plan::mthod2[i] = l.mthod2;
  for (int k = 0; k < 3; ++k) {
    plan::ktrm[k][i] = l.ktrm[k];
    plan::ritu[k][i] = l.ritu[k];
  }
  if (plan::ktrm[0][i] == 0) plan::ktrm[0][i] = l.kterm;
  const std::int16_t saved = plan::ni;
  plan::ni = static_cast<std::int16_t>(i);
  engine::ntabl();
  if (l.mthod1 == 3)
    engine::set_first_year(engine::first_year_level(engine::first_year_range(static_cast<std::int16_t>(i))));
  engine::calc_slot();
  plan::ni = saved;
}

// 1,000,000 yen repaid monthly at 12 % over one year (4 yen left by the schedule).
inline Loan one_year_level() {
  Loan l;
  l.rentl = 100;
  l.rentm = 100;
  l.kterm = 1;
  l.ritu[0] = 12;
  return l;
}

// The same over two years, 12 % then 6 %: the schedule ends at -2 yen.
inline Loan two_year_level() {
  Loan l = one_year_level();
  l.kterm = 2;
  l.ktrm[0] = 1;
  l.ktrm[1] = 1;
  l.ritu[1] = 6;
  return l;
}

// 20,000,000 yen, 35 years at 3 % / 3 % / 4 % with a bonus part of 500 万.
inline Loan thirty_five_years() {
  Loan l;
  l.nam = 1;  // 公    庫
  l.rentl = 2000;
  l.rentm = 1500;
  l.kterm = 35;
  l.ktrm[0] = 5;
  l.ktrm[1] = 5;
  l.ktrm[2] = 25;
  l.ritu[0] = 3;
  l.ritu[1] = 3;
  l.ritu[2] = 4;
  return l;
}

// The screen text of a recorded shot.
inline std::string shot_text(const std::string& name) {
  for (const auto& s : platform::headless::shots())
    if (s.name == name) return support::screen_text(s.screen);
  return "(no shot " + name + ")";
}

inline const platform::Surface* shot(const std::string& name) {
  for (const auto& s : platform::headless::shots())
    if (s.name == name) return &s.screen;
  return nullptr;
}

// Row r (0-24) of a screen text, without its line end.
inline std::string row_of(const std::string& text, int r) {
  std::size_t pos = 0;
  for (int k = 0; k < r && pos != std::string::npos; ++k) {
    pos = text.find('\n', pos);
    if (pos != std::string::npos) ++pos;
  }
  if (pos == std::string::npos) return {};
  const std::size_t end = text.find('\n', pos);
  return text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
}

// The first n cells of a screen row (a double-width character takes two).
inline std::string cells(const std::string& row, int n) { return platform::cut_columns(row, n); }

}  // namespace listing_test
