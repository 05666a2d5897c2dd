// The figures of the plan summary that are not sums: method names and the burden ratio.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

// The repayment method of a loan in the summary: "level", "level_step",
// "level_yutori", "equal_principal" or "graduated".
std::string method_name(int16_t method, int16_t step);

// The burden ratio (返済負担率) in percent: first-year total / income x 100,
// with two decimals, rounded to the nearest hundredth and halves away from
// zero, worked in whole numbers ("24.53"). income_yen must be above 0.
std::string burden_pct(int64_t first_year_total, int64_t income_yen);

}  // namespace engine
