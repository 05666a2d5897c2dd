// SPDX-License-Identifier: GPL-2.0-or-later
// Questions of the extended mode's screens: a number typed at the guide line, a key among a few, text put in cells.
#include "screens/extended/ui/ask.h"

#include <algorithm>
#include <cstdio>

#include "display/draw.h"
#include "display/text.h"
#include "engine/amount.h"
#include "plan/plan.h"
#include "platform/encoding.h"
#include "ui/field.h"
#include "ui/menu.h"

namespace extended_ui {

namespace {

constexpr int kWorkColumns = 66;   // text columns 0-65, left of the menu column
constexpr int kGuideColumns = 13;  // the menu column's width, where the questions stand
constexpr int kGuideRow = 23;      // the upper guide row; the lower one is 24
// An answer's columns: room for an amount in full-width digits with its commas and unit
// ("１，２３４，５６７，８９０円"); the line scrolls within the guide row.
constexpr int kAnswerColumns = 40;

// The guide line's wording of a typed number's refusal.
std::string refusal(const session::Parsed& v) {
  switch (v.refusal) {
    case session::Refusal::not_whole:
      return "整数で入力";
    case session::Refusal::fraction_of_yen:
      return "1円未満は不可";
    case session::Refusal::too_large:
    case session::Refusal::too_many_digits:
      return "桁が多すぎ";
    case session::Refusal::too_many_decimals:
      return "小数は" + std::to_string(v.limit) + "桁まで";
    case session::Refusal::out_of_range:
      return "範囲外の値";
    case session::Refusal::none:
    case session::Refusal::not_a_number:
      break;
  }
  return "数値で入力";
}

// Asks until `read` takes the line typed (its value, or the message of its refusal),
// or Enter alone gives the default; nothing after ".".
template <typename T>
std::optional<T> ask_value(const Question& q, const std::optional<Default<T>>& empty,
                           const std::function<platform::Result<T>(const std::string&)>& read) {
  // The unit, then the default; a default too wide for both names its own unit ("[1234567円]").
  std::string detail = q.unit + "?";
  if (empty) {
    const std::string shown = "[" + empty->shown + "]?";
    if (!q.unit.empty() && platform::display_columns(q.unit + " " + shown) <= kGuideColumns) {
      detail = q.unit + " " + shown;
    } else {
      detail = "[" + fitted(empty->shown, kGuideColumns - 3) + "]?";
    }
  }
  for (;;) {
    ui::guide_question(q.label.c_str(), detail.c_str());
    std::string line = ui::answer_line(kAnswerColumns);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    while (!line.empty() && line.front() == ' ') line.erase(0, 1);
    if (line == ".") return std::nullopt;
    if (line.empty()) {
      if (empty) return empty->value;
      continue;
    }
    const platform::Result<T> value = read(line);
    if (value) return *value;
    // Mend: a line that is no value of the question is said so and asked again, never read as 0.
    ui::errmsg(value.reason().c_str());
  }
}

// A number as `parse` reads it, then as `check` takes it.
std::optional<std::int64_t> ask_number(const Question& q, const Fallback& empty,
                                       const std::function<session::Parsed(std::string_view)>& parse,
                                       const Check& check) {
  return ask_value<std::int64_t>(q, empty, [&](const std::string& line) -> platform::Result<std::int64_t> {
    const session::Parsed v = parse(line);
    if (!v) return platform::Failure{refusal(v)};
    if (const std::optional<std::string> why = check(v.value)) return platform::Failure{*why};
    return v.value;
  });
}

}  // namespace

std::string fitted(const std::string& text, int columns) {
  if (platform::display_columns(text) <= columns) return text;
  std::string cut;
  for (std::size_t n = 0; n < text.size();) {
    std::size_t len = 1;
    while (n + len < text.size() && (static_cast<unsigned char>(text[n + len]) & 0xC0) == 0x80) ++len;
    if (platform::display_columns(cut + text.substr(n, len)) > columns - 1) break;
    cut += text.substr(n, len);
    n += len;
  }
  return cut + "~";
}

Check within(session::Bounds bounds) {
  return [bounds](std::int64_t v) -> std::optional<std::string> {
    if (bounds.holds(v)) return std::nullopt;
    return "範囲外の値";
  };
}

std::optional<std::int64_t> ask_amount(const Question& q, session::Unit unit, const Check& check,
                                       const Fallback& empty) {
  return ask_number(
      q, empty, [unit](std::string_view s) { return session::amount(s, unit); }, check);
}

std::optional<std::int64_t> ask_decimal(const Question& q, int decimals, const Check& check, const Fallback& empty) {
  return ask_number(
      q, empty, [decimals](std::string_view s) { return session::decimal(s, decimals); }, check);
}

std::optional<std::int64_t> ask_whole(const Question& q, std::int64_t low, std::int64_t high, const Fallback& empty) {
  return ask_number(q, empty, session::whole_number, within({low, high, false, false}));
}

std::optional<engine::YearMonth> ask_month(const Question& q, int first_year, int last_year,
                                           const std::optional<engine::YearMonth>& empty) {
  std::optional<Default<engine::YearMonth>> shown;
  if (empty)
    shown = Default<engine::YearMonth>{*empty, std::to_string(empty->year) + "." + std::to_string(empty->month)};
  return ask_value<engine::YearMonth>(q, shown, [&](const std::string& line) -> platform::Result<engine::YearMonth> {
    const platform::Result<engine::YearMonth> m = session::calendar_month(line);
    if (!m) return platform::Failure{"年.月で入力"};
    if (m->year < first_year || m->year > last_year) return platform::Failure{"範囲外の値"};
    return *m;
  });
}

std::optional<std::string> ask_text(const Question& q,
                                    const std::function<std::optional<std::string>(const std::string&)>& check,
                                    const std::optional<Default<std::string>>& empty) {
  return ask_value<std::string>(q, empty, [&](const std::string& line) -> platform::Result<std::string> {
    if (const std::optional<std::string> why = check(line)) return platform::Failure{*why};
    return line;
  });
}

Default<std::int64_t> whole_default(std::int64_t v) { return {v, std::to_string(v)}; }

Default<std::int64_t> decimal_default(std::int64_t scaled, int decimals) {
  return {scaled, session::decimal_text(scaled, decimals)};
}

Default<std::int64_t> man_default(std::int64_t yen) {
  if (yen % 10000 != 0) return {yen, std::to_string(yen) + "円"};
  return {yen, session::decimal_text(yen, 4)};
}

char ask_key(const char* upper, const char* lower, std::string_view keys, std::optional<char> last) {
  ui::bell(1);
  ui::guidmsg2(upper, lower);
  if (last) {
    // The last choice in the menu cursor's colour: "N:" up to the next blank.
    const std::string mark = std::string(1, *last) + ":";
    int row = kGuideRow;
    for (const std::string_view text : {std::string_view(upper), std::string_view(lower)}) {
      if (const std::size_t at = text.find(mark); at != std::string_view::npos) {
        const std::string_view choice = text.substr(at, text.find(' ', at) - at);
        put(kWorkColumns + 1 + platform::display_columns(text.substr(0, at)), row, choice, 3);
      }
      ++row;
    }
  }
  for (;;) {
    const std::int16_t key = ui::inkey();
    if (key == '.') return '.';
    if (key == ui::kEnter && last) return *last;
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

std::optional<int> ask_slot(const char* title, std::optional<int> last) {
  const std::vector<int> slots = slots_in_use();
  if (slots.empty()) return std::nullopt;
  if (slots.size() == 1) return slots.front();
  std::string keys;
  for (const int i : slots) keys += static_cast<char>('1' + i);
  std::optional<char> last_key;
  std::string heading = title;
  if (last && std::find(slots.begin(), slots.end(), *last) != slots.end()) {
    last_key = static_cast<char>('1' + *last);
    heading += " [" + std::string(1, *last_key) + "]";
  }
  const char key = ask_key(heading.c_str(), "融資先Ｎｏ? ", keys, last_key);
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
