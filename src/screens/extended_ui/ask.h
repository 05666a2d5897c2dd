// SPDX-License-Identifier: GPL-2.0-or-later
// Questions of the extended mode's screens: a number typed at the guide line, a key among a few, text put in cells.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace extended_ui {

// An answer typed after a question: a number, Enter alone, or "." to go back.
struct Answer {
  enum Kind { number, empty, back } kind = empty;
  double value = 0;
};

// Shows the question on the guide line and reads a line as getreal does:
// "." alone goes back, an empty line is empty, anything else is its number.
Answer ask(const char* question);

// The same question, the line as typed; nothing after ".".
std::optional<std::string> ask_line(const char* question);

// Asks until the answer lies between low and high (each bound left out when
// its *_open is true), Enter alone giving `empty` when there is one; nothing
// after ".".
std::optional<double> ask_in(const char* question, double low, double high, bool low_open, bool high_open,
                             std::optional<double> empty);

// Asks until the answer is a whole number from low to high: the number, or
// nothing after ".".
std::optional<std::int64_t> ask_whole(const char* question, std::int64_t low, std::int64_t high);

// Shows upper and lower on the guide line and waits for one of the keys (or
// "."); the key typed.
char ask_key(const char* upper, const char* lower, std::string_view keys);

// The slots in use (0-4), in order.
std::vector<int> slots_in_use();

// The slot a screen works on: the one in use, or, when several are, a digit
// asked under `title` on the guide line; nothing after "." (or with no slot in use).
std::optional<int> ask_slot(const char* title);

// Text at a cell of the work area, erasing behind it, in colour (left at 15).
void put(int col, int row, std::string_view text, std::int16_t colour = 15);
// An amount of yen as intchrcom text of the width, right-aligned at the cell.
void put_yen(int col, int row, double yen, int width);

// "35年12月": a loan year and month.
std::string year_month(int year, int month);

// Blanks text rows first..last of the work area (columns 0-65).
void blank_rows(int first, int last);

}  // namespace extended_ui
