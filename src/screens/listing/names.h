// SPDX-License-Identifier: GPL-2.0-or-later
// The name-table texts of a slot's header, empty for codes that name no entry.
#pragma once
#include <cstdint>

#include "plan/plan.h"

namespace listing {

// Years the schedule arrays hold (0-35); no table or print reads beyond them.
inline constexpr std::int16_t kMaxYear = 35;

// Last year of slot i that the tables list: its term, but never beyond the
// arrays (a plan file can carry a longer term).
inline std::int16_t last_year(int i) { return plan::kterm[i] < kMaxYear ? plan::kterm[i] : kMaxYear; }

// A slot holding an unfinished entry (or a plan file's odd codes) has
// category or method codes outside the tables; their names are then blank
// instead of text read from outside the table.
inline const char* category_name(int i) {
  const int k = plan::nam[i] - 1;
  return (k >= 0 && k < 8) ? plan::tnam[k] : "";
}
inline const char* method_name(int i) {
  const int k = plan::mthod1[i] - 1;
  return (k >= 0 && k < 3) ? plan::tmhd1[k] : "";
}
inline const char* slot_numeral(int i) { return (i >= 0 && i < plan::kSlots) ? plan::tren[i] : ""; }

}  // namespace listing
