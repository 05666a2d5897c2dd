// SPDX-License-Identifier: GPL-2.0-or-later
// Questions of the extended mode's screens: a number typed at the guide line, a key among a few, text put in cells.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/calendar.h"
#include "session/values.h"

namespace extended_ui {

// What a question asks: its label, on the row above the guide line, and the
// unit or range of its answer, on the upper guide row before the default
// ("他の借入 年額", "(万)"). Each fits the menu column's 13 columns.
struct Question {
  std::string label;
  std::string unit;
};

// What Enter alone gives: a value, and its text shown in brackets after the unit
// (the last answer when the conditions are asked again).
template <typename T>
struct Default {
  T value;
  std::string shown;
};
using Fallback = std::optional<Default<std::int64_t>>;

// Why a value read is refused, for the lower guide row; nothing when it is taken.
using Check = std::function<std::optional<std::string>(std::int64_t)>;
// "範囲外の値" outside the bounds.
Check within(session::Bounds bounds);

// Typed values are read by session's parsers, as loan-schedule reads its options
// (full-width digits, 万 and 円, commas grouping thousands). A line they refuse, or
// a value `check` refuses, is said on the lower guide row and the question is
// asked again; Enter alone gives the default, or asks again when there is none;
// "." gives nothing.

// An amount of money in yen, in `unit` when the line names none.
std::optional<std::int64_t> ask_amount(const Question& q, session::Unit unit, const Check& check,
                                       const Fallback& empty);
// A decimal number with at most `decimals` places, scaled by 10^decimals.
std::optional<std::int64_t> ask_decimal(const Question& q, int decimals, const Check& check, const Fallback& empty);
// A whole number from low to high.
std::optional<std::int64_t> ask_whole(const Question& q, std::int64_t low, std::int64_t high, const Fallback& empty);
// A calendar month YYYY.MM whose year is from first_year to last_year.
std::optional<engine::YearMonth> ask_month(const Question& q, int first_year, int last_year,
                                           const std::optional<engine::YearMonth>& empty);

// A line of text that `check` takes (it gives nothing then), spaces around it dropped; Enter alone
// gives the default.
std::optional<std::string> ask_text(const Question& q,
                                    const std::function<std::optional<std::string>(const std::string&)>& check,
                                    const std::optional<Default<std::string>>& empty);

// The default of a whole number, of a scaled decimal, and of an amount in yen
// (shown in 万, or in 円 when it is no whole number of 万).
Default<std::int64_t> whole_default(std::int64_t v);
Default<std::int64_t> decimal_default(std::int64_t scaled, int decimals);
Default<std::int64_t> man_default(std::int64_t yen);

// Shows upper and lower on the guide line and waits for one of the keys (or
// "."); the key typed. With a last answer, that choice ("2:…") is shown in the
// menu cursor's colour and Enter alone gives it.
char ask_key(const char* upper, const char* lower, std::string_view keys, std::optional<char> last = std::nullopt);

// The slots in use (0-4), in order.
std::vector<int> slots_in_use();

// The slot a screen works on: the one in use, or, when several are, a digit
// asked under `title` on the guide line (Enter alone: the last slot, shown after
// the title); nothing after "." (or with no slot in use).
std::optional<int> ask_slot(const char* title, std::optional<int> last = std::nullopt);

// text cut to `columns` display columns, marked "~" at its end when cut.
std::string fitted(const std::string& text, int columns);

// Text at a cell of the work area, erasing behind it, in colour (left at 15).
void put(int col, int row, std::string_view text, std::int16_t colour = 15);
// An amount of yen as intchrcom text of the width, right-aligned at the cell.
void put_yen(int col, int row, double yen, int width);

// "35年12月": a loan year and month.
std::string year_month(int year, int month);

// Blanks text rows first..last of the work area (columns 0-65).
void blank_rows(int first, int last);

}  // namespace extended_ui
