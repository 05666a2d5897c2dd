// The borrowable amount, the burden ratio and method names, and the numbers of loan-schedule's command line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/borrowable.h"
#include "engine/plan_summary.h"
#include "engine/tool_input.h"

namespace {

// Hand-worked: the level instalment of 1 万 over n months at r a month is
// 10,000 r (1+r)^n / ((1+r)^n - 1) yen; the limit over 12 times that, in whole 万.
TEST(Borrowable, LargestLoanWithinTheLimit) {
  struct Case {
    const char* name;
    engine::BorrowableQuery q;
    int64_t limit, man;
    double monthly, bonus;
  };
  const Case cases[] = {
      // 1,750,000 a year; 38.485 yen a month per 万 at 0.25 % over 420 months:
      // 3,789 万 pay 145,819 (1,749,828 a year), 3,790 万 would pay 145,857.
      {"500万, 35 %, 3 %, 35 years", {5'000'000, 350'000, 3, 35, 0}, 1'750'000, 3789, 145'819, 0},
      // Rate 0: 1,000,000 a year, 83,333 a month at most: 35,000,000 / 420 = 83,333.
      {"400万, 25 %, 0 %, 35 years", {4'000'000, 250'000, 0, 35, 0}, 1'000'000, 3500, 83'333, 0},
      // 888.49 yen a month per 万 at 1 % over 12 months: 93 万 pay 82,629 (991,548 a
      // year), 94 万 would pay 83,517 (1,002,204).
      {"100万, 100 %, 12 %, 1 year", {1'000'000, 1'000'000, 12, 1, 0}, 1'000'000, 93, 82'629, 0},
      // 20 % on bonus instalments: 3,786 万 = 30,288,000 monthly + 7,572,000 bonus at
      // 1.5 % a half-year over 70: 116,563 and 175,461, 1,749,678 a year.
      {"bonus share 20 %", {5'000'000, 350'000, 3, 35, 200'000}, 1'750'000, 3786, 116'563, 175'461},
      // Everything on bonus instalments: 231.72 yen a half-year per 万, 463.44 a year.
      {"bonus share 100 %", {5'000'000, 350'000, 3, 35, 1'000'000}, 1'750'000, 3776, 0, 874'988},
      // Not even 1 万 fits in 100 yen a year.
      {"nothing fits", {10'000, 10'000, 3, 35, 0}, 100, 0, 0, 0},
      // Income to four decimals of 万: 123.4567 万 x 33.3333 % = 411,521.9 -> 411,521;
      // 710 万 pay 34,260 (411,120 a year), 711 万 would pay 34,308 (411,696).
      {"decimals", {1'234'567, 333'333, 1.5, 20, 0}, 411'521, 710, 34'260, 0},
  };
  for (const Case& c : cases) {
    const engine::Borrowable b = engine::borrowable(c.q);
    EXPECT_EQ(b.annual_limit, c.limit) << c.name;
    EXPECT_EQ(b.amount_man, c.man) << c.name;
    EXPECT_EQ(b.monthly_instalment, c.monthly) << c.name;
    EXPECT_EQ(b.bonus_instalment, c.bonus) << c.name;
    EXPECT_LE(12 * b.monthly_instalment + 2 * b.bonus_instalment, static_cast<double>(b.annual_limit)) << c.name;
  }
}

TEST(Summary, BurdenRatioRoundsToTheNearestHundredth) {
  struct Case {
    int64_t total, income;
    const char* want;
  };
  const Case cases[] = {
      {1'102'260, 6'000'000, "18.37"},  // 18.371
      {1'066'180, 5'000'000, "21.32"},  // 21.3236
      {1, 20'000, "0.01"},              // 0.005: halves go up
      {3, 20'000, "0.02"},              // 0.015
      {1, 20'001, "0.00"},              // just below half
      {-1, 20'000, "-0.01"},            // halves away from zero
      {0, 1, "0.00"},
      {6'000'000, 6'000'000, "100.00"},
      {12'345'678, 1'000'000, "1234.57"},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::burden_pct(c.total, c.income), c.want) << c.total << "/" << c.income;
}

TEST(Summary, MethodNames) {
  EXPECT_EQ(engine::method_name(1, 1), "level");
  EXPECT_EQ(engine::method_name(1, 2), "level_step");
  EXPECT_EQ(engine::method_name(1, 3), "level_yutori");
  EXPECT_EQ(engine::method_name(2, 1), "equal_principal");
  EXPECT_EQ(engine::method_name(3, 1), "graduated");
}

TEST(ToolInput, Money) {
  struct Case {
    const char* text;
    int64_t yen;
    const char* error;  // part of the message; empty when accepted
  };
  const Case cases[] = {
      {"1000000", 1'000'000, ""},
      {"100万", 1'000'000, ""},
      {"100man", 1'000'000, ""},
      {"12.5万", 125'000, ""},
      {"0.0001万", 1, ""},
      {"1.0", 1, ""},
      {"0", 0, "amount 0 is not above 0"},
      {"0万", 0, "amount 0万 is not above 0"},
      {"-5", 0, "amount -5 is not above 0"},
      {"1.5", 0, "amount 1.5 is not a whole number of yen"},
      {"0.00001万", 0, "amount 0.00001万 is not a whole number of yen"},
      {"abc", 0, "amount 'abc' is not a number"},
      {"", 0, "amount '' is not a number"},
      {"万", 0, "amount '万' is not a number"},
      {"1e6", 0, "amount '1e6' is not a number"},
      {"1,000", 0, "amount '1,000' is not a number"},
      {"100万円", 0, "amount '100万円' is not a number"},
      {"9999999999999999", 0, "amount 9999999999999999 is too large"},
  };
  for (const Case& c : cases) {
    const engine::Money m = engine::money(c.text);
    if (*c.error == 0) {
      EXPECT_EQ(m.error, "") << c.text;
      EXPECT_EQ(m.yen, c.yen) << c.text;
    } else {
      EXPECT_EQ(m.error, c.error) << c.text;
    }
  }
}

TEST(ToolInput, PrepayOptions) {
  struct Case {
    const char* text;
    int year, month;
    double amount;
    engine::PrepayMode mode;
    const char* error;
  };
  using engine::PrepayMode;
  const Case cases[] = {
      {"10.3=100万", 10, 3, 1'000'000, PrepayMode::shorten, ""},
      {"10.3=100万:shorten", 10, 3, 1'000'000, PrepayMode::shorten, ""},
      {"1.12=500000:reduce", 1, 12, 500'000, PrepayMode::reduce, ""},
      {"35.1=1man:reduce", 35, 1, 10'000, PrepayMode::reduce, ""},
      {"0.3=100万", 0, 0, 0, PrepayMode::shorten, "year 0 is outside every term (1 to 35)"},
      {"36.3=100万", 0, 0, 0, PrepayMode::shorten, "year 36 is outside every term (1 to 35)"},
      {"10.0=100万", 0, 0, 0, PrepayMode::shorten, "month 0 is not 1 to 12"},
      {"10.13=100万", 0, 0, 0, PrepayMode::shorten, "month 13 is not 1 to 12"},
      {"10.3=0", 0, 0, 0, PrepayMode::shorten, "amount 0 is not above 0"},
      {"10.3=lots", 0, 0, 0, PrepayMode::shorten, "amount 'lots' is not a number"},
      {"10.3=100万:faster", 0, 0, 0, PrepayMode::shorten, "mode 'faster' is not shorten or reduce"},
      {"10.3=100万:", 0, 0, 0, PrepayMode::shorten, "mode '' is not shorten or reduce"},
      {"10=100万", 0, 0, 0, PrepayMode::shorten, "not YEAR.MONTH=AMOUNT"},
      {"10.3", 0, 0, 0, PrepayMode::shorten, "not YEAR.MONTH=AMOUNT"},
      {"x.3=1", 0, 0, 0, PrepayMode::shorten, "year 'x' is not a whole number"},
      {"10.-3=1", 0, 0, 0, PrepayMode::shorten, "month '-3' is not a whole number"},
  };
  for (const Case& c : cases) {
    const engine::PrepayOption s = engine::parse_prepay(c.text);
    if (*c.error == 0) {
      EXPECT_EQ(s.error, "") << c.text;
      EXPECT_EQ(s.prepayment.year, c.year) << c.text;
      EXPECT_EQ(s.prepayment.month, c.month) << c.text;
      EXPECT_EQ(s.prepayment.amount, c.amount) << c.text;
      EXPECT_EQ(s.prepayment.mode, c.mode) << c.text;
    } else {
      EXPECT_NE(s.error.find(c.error), std::string::npos) << c.text << ": " << s.error;
    }
  }
}

TEST(ToolInput, Decimals) {
  EXPECT_EQ(engine::scaled_decimal("12.5", 4), 125000);
  EXPECT_EQ(engine::scaled_decimal("-0.25", 2), -25);
  EXPECT_EQ(engine::scaled_decimal("7", 0), 7);
  EXPECT_EQ(engine::scaled_decimal("1.2345", 3), std::nullopt);
  EXPECT_EQ(engine::scaled_decimal("1.2340", 3), 1234);
  EXPECT_EQ(engine::scaled_decimal(".5", 1), std::nullopt);
  EXPECT_EQ(engine::scaled_decimal("5.", 1), std::nullopt);
  EXPECT_EQ(engine::scaled_decimal("+5", 1), std::nullopt);
  EXPECT_EQ(engine::scaled_decimal("nan", 1), std::nullopt);
  EXPECT_EQ(engine::scaled_decimal("999999999999", 4), std::nullopt);  // 16 digits once scaled
  EXPECT_EQ(engine::scaled_decimal("99999999999", 4), 999999999990000);
  EXPECT_EQ(engine::decimal_text(125000, 4), "12.5");
  EXPECT_EQ(engine::decimal_text(5000000, 4), "500");
  EXPECT_EQ(engine::decimal_text(1, 4), "0.0001");
  EXPECT_EQ(engine::decimal_text(-25, 2), "-0.25");
  EXPECT_EQ(engine::decimal_text(0, 6), "0");
}

}  // namespace
