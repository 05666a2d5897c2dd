// The figures of the plan summary that are not sums: method names and the burden ratio.
#include "engine/plan_summary.h"

#include <cstdlib>

namespace engine {

std::string method_name(int16_t method, int16_t step) {
  switch (method) {
    case 1: return step == 2 ? "level_step" : step == 3 ? "level_yutori" : "level";
    case 2: return "equal_principal";
    case 3: return "graduated";
    default: return "";
  }
}

std::string burden_pct(int64_t first_year_total, int64_t income_yen) {
  // Hundredths of a percent: total x 10,000 / income, rounded half up on its magnitude.
  const int64_t magnitude = std::llabs(first_year_total);
  const int64_t hundredths = (2 * magnitude * 10000 + income_yen) / (2 * income_yen);
  const int64_t cents = hundredths % 100;
  return std::string(first_year_total < 0 && hundredths != 0 ? "-" : "") + std::to_string(hundredths / 100) +
         (cents < 10 ? ".0" : ".") + std::to_string(cents);
}

}  // namespace engine
