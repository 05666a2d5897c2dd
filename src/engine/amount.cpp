// SPDX-License-Identifier: GPL-2.0-or-later
// Whole-yen arithmetic, the grouped number text of amounts, and the growth-rate functions.
#include "engine/amount.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/arith.h"
#include "plan/plan.h"

namespace engine {

constinit Solver solver;

namespace {

constexpr x87_real kInt64Limit = 9223372036854775807.0L;

int64_t truncate_clamped(x87_real x) {
  if (is_nan(x)) return 0;
  if (x >= kInt64Limit) return INT64_MAX;
  if (x <= -kInt64Limit) return INT64_MIN;
  return static_cast<int64_t>(x);
}

// The grouped text before widening: "%3d" for the first group, "%03d" for the rest.
std::string grouped(double value) {
  // Negative values are rounded by magnitude and keep their sign, so -1,234 shows
  // as "-1,234" rather than the ungrouped "-1233" of rounding by adding 0.5.
  const x87_real v = value;
  const int64_t n = v < 0 ? -truncate_clamped(-v + 0.5L) : truncate_clamped(v + 0.5L);
  uint64_t m = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);

  // Groups of three digits, least significant first (20 digits at most).
  unsigned groups[7];
  int count = 0;
  do {
    groups[count++] = static_cast<unsigned>(m % 1000);
    m /= 1000;
  } while (m != 0);

  char buf[40];
  int len = std::snprintf(buf, sizeof buf, "%3d",
                          n < 0 ? -static_cast<int>(groups[count - 1]) : static_cast<int>(groups[count - 1]));
  for (int g = count - 2; g >= 0; --g) {
    len += std::snprintf(buf + len, sizeof buf - static_cast<size_t>(len), ",%03u", groups[g]);
  }
  return std::string(buf, static_cast<size_t>(len));
}

}  // namespace

std::string rate_text(double percent) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%9.2f%%", percent);
  std::string text = buf;
  if (const auto at = text.find("-0.00"); at != std::string::npos && text.size() == at + 6) text[at] = ' ';
  return text;
}

std::string intchrcom(double value, int width) {
  if (width <= 0) return std::string();
  const std::string text = grouped(value);
  const size_t w = static_cast<size_t>(width);
  if (w > text.size()) return std::string(w - text.size(), ' ') + text;
  // Only the padding of the first group may be cut; a figure never loses digits or its
  // sign: too wide, it goes without separators, and when even that does not fit it is "*"s.
  const size_t first = text.find_first_not_of(' ');
  if (text.size() - first <= w) return text.substr(text.size() - w);
  std::string plain;
  for (size_t k = first; k < text.size(); ++k) {
    if (text[k] != ',') plain += text[k];
  }
  if (plain.size() <= w) return std::string(w - plain.size(), ' ') + plain;
  return std::string(w, '*');
}

std::string column_figure(double value, int width) {
  if (width <= 1) return intchrcom(value, width);
  // Mend: the blank is the column's own first character, so a figure that exactly fills
  // its column no longer touches the one before it.
  return " " + intchrcom(value, width - 1);
}

void intchrcom(double value, int16_t width, char* dest) {
  const std::string text = intchrcom(value, static_cast<int>(width));
  std::memcpy(dest, text.c_str(), text.size() + 1);
}

// r1 - x is formed in the 80-bit register, as every intermediate of these formulas: near the
// level first-year choice the root is about 1e-16 and a double difference can flip its sign.
double fntx(double x) {
  const x87_real g = power(x87_one_plus(x), static_cast<double>(nt));
  return static_cast<double>((rn - g) * r1 - static_cast<x87_real>(rn) * (static_cast<x87_real>(r1) - x) / plan::dinc);
}

double fndtx(double x) {
  const x87_real g = power(x87_one_plus(x), static_cast<double>(nt - 1));
  return static_cast<double>(static_cast<x87_real>(rn) / plan::dinc - nt * static_cast<x87_real>(r1) * g);
}

double fninc(double x) { return static_cast<double>(x - static_cast<x87_real>(fntx(x)) / fndtx(x)); }

double fnetx(double x) {
  const x87_real g = power(x87_one_plus(x), static_cast<double>(nt));
  return static_cast<double>((rn - g) * r1 /
                             (static_cast<x87_real>(rn) * (static_cast<x87_real>(r1) - x) / plan::dinc));
}

}  // namespace engine
