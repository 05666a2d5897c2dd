// The exact parsers of loan-schedule's values: decimals, amounts of money, prepayments.
#include "cli/input.h"

#include <charconv>

namespace cli {

namespace {

constexpr int kMaxDigits = 15;  // exact as a double, and far beyond any amount

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<int> small_number(std::string_view s) {
  if (!all_digits(s) || s.size() > 4) return std::nullopt;
  int v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The digits after the point of a decimal number, without its trailing zeros.
std::string_view fraction_of(std::string_view s) {
  const size_t dot = s.find('.');
  if (dot == std::string_view::npos) return {};
  std::string_view fraction = s.substr(dot + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  return fraction;
}

}  // namespace

bool is_decimal(std::string_view s) {
  if (!s.empty() && s.front() == '-') s.remove_prefix(1);
  const size_t dot = s.find('.');
  if (dot == std::string_view::npos) return all_digits(s);
  return all_digits(s.substr(0, dot)) && all_digits(s.substr(dot + 1));
}

std::optional<int64_t> scaled_decimal(std::string_view s, int decimals) {
  if (!is_decimal(s)) return std::nullopt;
  const bool negative = s.front() == '-';
  if (negative) s.remove_prefix(1);
  const std::string_view whole = s.substr(0, s.find('.'));
  const std::string_view fraction = fraction_of(s);
  if (static_cast<int>(fraction.size()) > decimals) return std::nullopt;
  int64_t v = 0;
  int digits = 0;
  const auto add = [&](char c) {
    if (v != 0 || c != '0') ++digits;
    v = v * 10 + (c - '0');
  };
  for (const char c : whole) {
    add(c);
    if (digits > kMaxDigits) return std::nullopt;
  }
  for (int n = 0; n < decimals; ++n) {
    add(n < static_cast<int>(fraction.size()) ? fraction[static_cast<size_t>(n)] : '0');
    if (digits > kMaxDigits) return std::nullopt;
  }
  return negative ? -v : v;
}

std::string decimal_text(int64_t scaled, int decimals) {
  const bool negative = scaled < 0;
  std::string digits = std::to_string(negative ? -scaled : scaled);
  if (static_cast<int>(digits.size()) <= decimals) {
    digits.insert(0, static_cast<size_t>(decimals + 1) - digits.size(), '0');
  }
  std::string text = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
  std::string fraction = digits.substr(digits.size() - static_cast<size_t>(decimals));
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return (negative && scaled != 0 ? "-" : "") + text;
}

Money money(std::string_view s) {
  const std::string shown(s);
  std::string_view number = s;
  int decimals = 0;
  for (const std::string_view suffix : {std::string_view("万"), std::string_view("man")}) {
    if (ends_with(s, suffix)) {
      number = s.substr(0, s.size() - suffix.size());
      decimals = 4;  // 1 万 = 10,000 yen
      break;
    }
  }
  if (!is_decimal(number)) return {0, "amount '" + shown + "' is not a number"};
  if (static_cast<int>(fraction_of(number).size()) > decimals) {
    return {0, "amount " + shown + " is not a whole number of yen"};
  }
  const std::optional<int64_t> yen = scaled_decimal(number, decimals);
  if (!yen) return {0, "amount " + shown + " is too large"};
  if (*yen <= 0) return {0, "amount " + shown + " is not above 0"};
  return {*yen, {}};
}

PrepayOption parse_prepay(std::string_view text) {
  PrepayOption out;
  const auto fail = [&](std::string why) {
    out.error = std::move(why);
    return out;
  };
  const size_t eq = text.find('=');
  const size_t dot = text.find('.');
  if (eq == std::string_view::npos || dot == std::string_view::npos || dot > eq) {
    return fail("not YEAR.MONTH=AMOUNT[:shorten|:reduce]");
  }
  const std::string_view year = text.substr(0, dot);
  const std::string_view month = text.substr(dot + 1, eq - dot - 1);
  std::string_view amount = text.substr(eq + 1);
  std::string_view mode = "shorten";
  if (const size_t colon = amount.find(':'); colon != std::string_view::npos) {
    mode = amount.substr(colon + 1);
    amount = amount.substr(0, colon);
  }
  const std::optional<int> y = small_number(year);
  if (!y) return fail("year '" + std::string(year) + "' is not a whole number");
  if (*y < 1 || *y > 35) return fail("year " + std::to_string(*y) + " is outside every term (1 to 35)");
  const std::optional<int> m = small_number(month);
  if (!m) return fail("month '" + std::string(month) + "' is not a whole number");
  if (*m < 1 || *m > 12) return fail("month " + std::to_string(*m) + " is not 1 to 12");
  const Money paid = money(amount);
  if (!paid.error.empty()) return fail(paid.error);
  engine::PrepayMode how = engine::PrepayMode::shorten;
  if (mode == "reduce") {
    how = engine::PrepayMode::reduce;
  } else if (mode != "shorten") {
    return fail("mode '" + std::string(mode) + "' is not shorten or reduce");
  }
  out.prepayment = engine::Prepayment{*y, *m, static_cast<double>(paid.yen), how};
  return out;
}

}  // namespace cli
