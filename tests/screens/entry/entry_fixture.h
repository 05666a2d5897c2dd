// SPDX-License-Identifier: GPL-2.0-or-later
// Shared set-up of the data-entry scenario tests: program state reset, key scripts of one loan, cell read-back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "display/view.h"
#include "engine/amount.h"
#include "engine/schedule.h"
#include "plan/plan.h"
#include "plan/rate_table.h"
#include "platform/console.h"
#include "platform/headless_backend.h"
#include "platform/screen_text.h"
#include "screens/entry/lender_table.h"
#include "screens/entry/rate_stages.h"
#include "screens/files/chooser.h"
#include "screens/main_loop.h"
#include "support/harness.h"
#include "ui/menu.h"

namespace entry_test {

// Text column of slot i's cells.
inline int col_of(int i) { return 14 + 10 * i; }

class EntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::reset_platform();
    screens::reset_program();
    display::screen();
  }

  // Runs the lender-table screen with the key script; true when the screen
  // returned (".: END"), false when the keys ran out while it waited.
  static bool run_table(std::string_view keys) {
    return !support::run_headless([] { entry::adatain(); }, keys).has_value();
  }

  // Cells col.. of one row, of a shot or of the screen now, trailing spaces cut.
  static std::string cells(int col, int row, int cols, const platform::Surface& s = platform::surface()) {
    std::string text = platform::screen_cells(col, row, cols, 1, s);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    return text;
  }
  // The ten columns of slot i's cell on a row, exactly as drawn.
  static std::string cell(int i, int row, const platform::Surface& s = platform::surface()) {
    return platform::screen_cells(col_of(i), row, 10, 1, s);
  }
  // The menu column's text on a row.
  static std::string menu_row(int row, const platform::Surface& s = platform::surface()) {
    return cells(67, row, 13, s);
  }

  // The screen of a shot taken with {Shot NAME}.
  static const platform::Surface& shot(const std::string& name) {
    for (const auto& s : platform::headless::shots())
      if (s.name == name) return s.screen;
    ADD_FAILURE() << "no shot " << name;
    static const platform::Surface blank{};
    return blank;
  }

  // The row of slot i's field cursor in a screen: the row whose underline
  // (y = 19 (row + 1) - 2, x from 80 i + 123) is drawn in colour 14; -1 when none.
  static int cursor_row(int i, const platform::Surface& s = platform::surface()) {
    int found = -1;
    for (int row = 0; row < 25; ++row) {
      const int y = 19 * (row + 1) - 2;
      if (s.at(80 * i + 123, y) == 14 && s.at(80 * i + 195, y) == 14 && s.at(80 * i + 159, y) == 14) found = row;
    }
    return found;
  }
};

// Keys of an amount field: the digits, and Enter unless the sixth digit ends the field.
inline std::string amount_keys(int amount) {
  const std::string digits = std::to_string(amount);
  return digits + (digits.size() < 6 ? "{Enter}" : "");
}

// Keys for the fields of one loan up to the method (and its step option when
// offered): category digit, amount, monthly part, term, method.
inline std::string loan_keys(char category, int amount, int monthly, int term, char method, const char* step = "") {
  return std::string(1, category) + amount_keys(amount) + amount_keys(monthly) + std::to_string(term) + "{Enter}" +
         std::string(1, method) + step;
}

// A text as the screen reader gives it back: an ideographic space is a blank
// double-width cell, read as two spaces.
inline std::string as_read(std::string text) {
  for (std::size_t at; (at = text.find("　")) != std::string::npos;) text.replace(at, 3, "  ");
  return text;
}

}  // namespace entry_test
