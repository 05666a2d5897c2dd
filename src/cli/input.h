// The exact parsers of loan-schedule's values: decimals, amounts of money, prepayments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/prepayment.h"

namespace cli {

// Whether s is a decimal number: an optional "-", digits, and optionally "."
// and more digits ("12", "-0.5"; not "1e3", ".5", "+1" or "1,000").
bool is_decimal(std::string_view s);

// A decimal number exactly, scaled by 10^decimals ("12.5" with 4 decimals is
// 125000); nothing when it is not a decimal number, has more digits after the
// point than `decimals`, or has more than 15 digits in all once scaled.
std::optional<int64_t> scaled_decimal(std::string_view s, int decimals);

// The shortest text of a scaled decimal: 125000 with 4 decimals is "12.5".
std::string decimal_text(int64_t scaled, int decimals);

// An amount of money in whole yen ("1000000"), or in 万 with the suffix "万"
// or "man" and at most four decimals ("100万", "12.5man"); the yen, or what
// is wrong ("amount 'x' is not a number").
struct Money {
  int64_t yen = 0;
  std::string error;
};
Money money(std::string_view s);

// YEAR.MONTH=AMOUNT[:shorten|:reduce]: year 1-35, month 1-12, an amount above
// 0, shorten by default. error says what is wrong with it ("month 13 is not 1
// to 12"); the year is checked against a slot's term by the caller.
struct PrepayOption {
  engine::Prepayment prepayment;
  std::string error;
};
PrepayOption parse_prepay(std::string_view text);

}  // namespace cli
