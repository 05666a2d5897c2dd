// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target: the rate table reader (parse_table) on any bytes, with its round trip through the file form.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "plan/rate_table.h"
#include "property.h"

namespace {

using plan::kCategories;
using plan::kOptions;
using plan::kStages;

constexpr double kSentinelRate = -12345.5;
constexpr std::int16_t kSentinelYears = -12345;

void fill_sentinel() {
  for (int s = 0; s < kStages; ++s)
    for (int k = 0; k < kOptions; ++k)
      for (int c = 0; c < kCategories; ++c) {
        plan::ritut[s][k][c] = kSentinelRate;
        plan::ktrmt[s][k][c] = kSentinelYears;
      }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader works on text up to its terminator, as the file is read.
  const std::string text(reinterpret_cast<const char*>(data), size);

  fill_sentinel();
  const int read = plan::parse_table(text);
  CHECK(read >= 0 && read <= kStages * kOptions * kCategories);

  // Entries after the first one that failed keep their values.
  int index = 0;
  for (int c = 0; c < kCategories; ++c)
    for (int k = 0; k < kOptions; ++k)
      for (int s = 0; s < kStages; ++s, ++index) {
        if (index < read) {
          // What was read is what the editor can give (its rates as the file rounds them).
          CHECK(plan::ritut[s][k][c] >= 0 && plan::ritut[s][k][c] <= 100);
          CHECK(plan::ktrmt[s][k][c] >= -1 && plan::ktrmt[s][k][c] <= 10);
        }
        if (index <= read) continue;
        CHECK(std::memcmp(&plan::ritut[s][k][c], &kSentinelRate, sizeof(double)) == 0);
        CHECK(plan::ktrmt[s][k][c] == kSentinelYears);
      }

  // Whatever was read over the defaults (a table the program can hold), the table
  // written out reads back whole and writes the same text.
  plan::reset_rate_table();
  CHECK(plan::parse_table(text) == read);
  const std::string once = plan::format_table();
  plan::reset_rate_table();
  CHECK(plan::parse_table(once) == kStages * kOptions * kCategories);
  CHECK(plan::format_table() == once);
  return 0;
}
