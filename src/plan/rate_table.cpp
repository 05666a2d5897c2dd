// SPDX-License-Identifier: GPL-2.0-or-later
// The table of standard rates: built-in defaults and the file ｷﾝﾘﾋｮｳ.
#include "plan/rate_table.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"

namespace plan {

double ritut[kStages][kOptions][kCategories];
std::int16_t ktrmt[kStages][kOptions][kCategories];

const char* const kinnam = "ｷﾝﾘﾋｮｳ";

namespace {

struct Stage {
  double rate;
  std::int16_t years;
};
struct Default {
  int category, option;
  Stage stages[kStages];
};

// Built-in defaults; entries not listed are rate 0 and years 0.
constexpr Default kDefaults[] = {
    {0, 0, {{4.10, 5}, {4.10, 5}, {4.50, -1}}},  // 公庫
    {0, 1, {{4.20, 5}, {4.20, 5}, {4.70, -1}}}, {0, 2, {{4.30, 5}, {4.30, 5}, {4.90, -1}}},
    {0, 3, {{5.50, 5}, {5.50, 5}, {6.00, -1}}}, {1, 0, {{4.48, 5}, {4.48, -1}, {0, 0}}},  // 年金
    {1, 1, {{4.59, 5}, {4.59, -1}, {0, 0}}},    {2, 0, {{4.20, 3}, {4.20, -1}, {0, 0}}},  // 財形
    {3, 0, {{4.80, -1}, {0, 0}, {0, 0}}},                                                 // 都市銀行
    {4, 0, {{4.80, -1}, {0, 0}, {0, 0}}},                                                 // 信託銀行
    {5, 0, {{7.08, 5}, {7.44, -1}, {0, 0}}},                                              // 住宅融資
    {6, 0, {{5.00, -1}, {0, 0}, {0, 0}}},                                                 // 社内融資
    {7, 0, {{8.00, -1}, {0, 0}, {0, 0}}},                                                 // その他
};

// Free-form reading as "%lf %d" does it: skip white space, take the longest
// number at the front; fail when there is none.
class Scanner {
 public:
  explicit Scanner(const std::string& text) : p_(text.c_str()) {}
  bool real(double& v) {
    char* end = nullptr;
    errno = 0;
    const double r = std::strtod(p_, &end);
    // "inf", "nan" and numbers beyond a double are not rates: reading stops there.
    if (end == p_ || !std::isfinite(r)) return false;
    p_ = end;
    v = r;
    return true;
  }
  bool integer(std::int16_t& v) {
    char* end = nullptr;
    const long r = std::strtol(p_, &end, 10);
    if (end == p_) return false;
    p_ = end;
    // A 16-bit field: a larger number is held at the limit rather than wrapped,
    // so that 65541 cannot pass for a stage of 5 years.
    v = static_cast<std::int16_t>(std::clamp<long>(r, INT16_MIN, INT16_MAX));
    return true;
  }

 private:
  const char* p_;
};

}  // namespace

void reset_rate_table() {
  for (auto& s : ritut)
    for (auto& k : s)
      for (auto& c : k) c = 0.0;
  for (auto& s : ktrmt)
    for (auto& k : s)
      for (auto& c : k) c = 0;
  for (const Default& d : kDefaults) {
    for (int s = 0; s < kStages; ++s) {
      ritut[s][d.option][d.category] = d.stages[s].rate;
      ktrmt[s][d.option][d.category] = d.stages[s].years;
    }
  }
}

namespace {
// The table holds the built-in defaults from the start of the program.
[[maybe_unused]] const bool defaults_in_force = (reset_rate_table(), true);
}  // namespace

std::string format_table() {
  std::string out;
  // Room for any double in fixed notation: a rate read from a file may be huge.
  char line[512];
  for (int c = 0; c < kCategories; ++c)
    for (int k = 0; k < kOptions; ++k)
      for (int s = 0; s < kStages; ++s) {
        std::snprintf(line, sizeof line, "%5.2f %d\r\n", ritut[s][k][c], ktrmt[s][k][c]);
        out += line;
      }
  return out;
}

int parse_table(const std::string& text) {
  Scanner in(text);
  int read = 0;
  for (int c = 0; c < kCategories; ++c)
    for (int k = 0; k < kOptions; ++k)
      for (int s = 0; s < kStages; ++s) {
        // An entry is stored field by field, as a formatted read stores them. A value the
        // editor could not have given (its rates as the file rounds them, up to 100) stops
        // reading like one that is not a number, so every plan built from the table loads.
        double rate = 0;
        if (!in.real(rate) || !(rate >= 0 && rate <= 100)) return read;
        ritut[s][k][c] = rate;
        std::int16_t years = 0;
        if (!in.integer(years) || years < -1 || years > 10) return read;
        ktrmt[s][k][c] = years;
        ++read;
      }
  return read;
}

TableFile read_table_file() {
  std::string text;
  // Only a regular file of at most 1 MiB is read: a FIFO or a device never holds the start-up.
  if (!platform::read_file(kinnam, text, platform::kTextFileBound)) {
    return platform::file_exists(kinnam) ? TableFile::unreadable : TableFile::missing;
  }
  parse_table(text);
  return TableFile::read;
}

TableFile write_table_file(const std::function<void()>& opened) {
  switch (platform::replace_file(kinnam, format_table(), opened)) {
    case platform::WriteResult::ok:
      break;
    case platform::WriteResult::open_failed:
      return TableFile::open_failed;
    case platform::WriteResult::write_failed:
      return TableFile::write_failed;
  }
  return TableFile::written;
}

}  // namespace plan
