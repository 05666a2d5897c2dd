// SPDX-License-Identifier: GPL-2.0-or-later
// Questions of the extended mode's screens: a number typed at the guide line, a key among a few, text put in cells.
#include "screens/extended_ui/ask.h"

#include <cmath>

#include "display/draw.h"
#include "display/text.h"
#include "engine/amount.h"
#include "plan/plan.h"
#include "ui/field.h"
#include "ui/menu.h"

namespace extended_ui {

namespace {

constexpr int kWorkColumns = 66;  // text columns 0-65, left of the menu column

}  // namespace

std::optional<std::string> ask_line(const char* question) {
  ui::guidmsg(question);
  std::string line = ui::getreal_line();
  if (line == ".") return std::nullopt;
  return line;
}

Answer ask(const char* question) {
  const std::optional<std::string> line = ask_line(question);
  Answer a;
  if (!line) {
    a.kind = Answer::back;
  } else if (ui::parse_real(*line, &a.value)) {
    a.kind = Answer::number;
  }
  return a;
}

std::optional<double> ask_in(const char* question, double low, double high, bool low_open, bool high_open,
                             std::optional<double> empty) {
  for (;;) {
    const Answer a = ask(question);
    if (a.kind == Answer::back) return std::nullopt;
    if (a.kind == Answer::empty) {
      if (empty) return empty;
      continue;
    }
    const bool above = low_open ? a.value > low : a.value >= low;
    const bool below = high_open ? a.value < high : a.value <= high;
    if (above && below) return a.value;
  }
}

std::optional<std::int64_t> ask_whole(const char* question, std::int64_t low, std::int64_t high) {
  for (;;) {
    const Answer a = ask(question);
    if (a.kind == Answer::back) return std::nullopt;
    // As everywhere, a value out of range is asked again without a message.
    if (a.kind == Answer::number && a.value == std::trunc(a.value) && a.value >= static_cast<double>(low) &&
        a.value <= static_cast<double>(high)) {
      return static_cast<std::int64_t>(a.value);
    }
  }
}

char ask_key(const char* upper, const char* lower, std::string_view keys) {
  ui::bell(1);
  ui::guidmsg2(upper, lower);
  for (;;) {
    const std::int16_t key = ui::inkey();
    if (key == '.') return '.';
    if (key > 0 && key < 128 && keys.find(static_cast<char>(key)) != std::string_view::npos) {
      return static_cast<char>(key);
    }
  }
}

std::vector<int> slots_in_use() {
  std::vector<int> slots;
  for (int i = 0; i < plan::kSlots; ++i)
    if (plan::iexist[i] != 0) slots.push_back(i);
  return slots;
}

std::optional<int> ask_slot(const char* title) {
  const std::vector<int> slots = slots_in_use();
  if (slots.empty()) return std::nullopt;
  if (slots.size() == 1) return slots.front();
  std::string keys;
  for (const int i : slots) keys += static_cast<char>('1' + i);
  const char key = ask_key(title, "融資先Ｎｏ? ", keys);
  if (key == '.') return std::nullopt;
  return key - '1';
}

void put(int col, int row, std::string_view text, std::int16_t colour) {
  display::color(colour);
  display::locate(static_cast<std::int16_t>(col), static_cast<std::int16_t>(row));
  display::dsptext(text);
  display::color(15);
}

void put_yen(int col, int row, double yen, int width) { put(col, row, engine::intchrcom(yen, width)); }

std::string year_month(int year, int month) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%2d年%2d月", year, month);
  return buf;
}

void blank_rows(int first, int last) {
  const std::string blank(kWorkColumns, ' ');
  for (int r = first; r <= last; ++r) put(0, r, blank);
}

}  // namespace extended_ui
