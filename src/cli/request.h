// What a loan-schedule command line asks for, as its options have set it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/borrowable.h"
#include "engine/prepayment.h"
#include "engine/variable.h"

namespace cli {

// What went wrong, as the line on standard error says it (after "loan-schedule: ").
struct Failure {
  std::string message;
};

enum class FirstYear { interest, level, amount };

struct Request {
  std::vector<std::string> files;
  int slot = 0;         // 1-5; 0 = every slot in use
  int monthly = 0;      // year of the monthly table; 0 = yearly table
  FirstYear first = FirstYear::level;
  double amount = 0;    // yen, for FirstYear::amount
  bool summary = false;
  int64_t income_yen = 0;  // --income; 0 = no burden ratio
  std::vector<engine::Prepayment> prepay;
  std::vector<std::string> prepay_texts;  // as given, for messages
  bool variable = false;                   // --variable
  engine::VariableRules rules;             // its rate changes and rise, review, unpaid interest; the rounding
  std::vector<std::string> rate_change_texts;  // as given, for messages
  int start_year = 0, start_month = 0;     // --start: the month of the first instalment; 0 = none
  bool help = false;
  bool borrowable = false;
  engine::BorrowableQuery query;
  bool ratio_auto = false;                          // --ratio auto: the ratio follows the income
  std::string income_text, ratio_text, rate_text;  // the borrowable row's first columns
  std::vector<std::string_view> given;              // the names of the options given, in order

  bool has(std::string_view name) const;
};

}  // namespace cli
