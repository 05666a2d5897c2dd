// SPDX-License-Identifier: GPL-2.0-or-later
// Loading a plan file's text into the plan, refusing files whose values the calculation cannot take.
#include "plan/plan_load.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "plan/plan.h"
#include "plan/plan_check.h"
#include "plan/plan_format.h"
#include "platform/real_text.h"

namespace plan {

namespace {

// The plan fields, copied so that a refused file can be undone.
struct PlanCopy {
  int16_t iexist[kSlots], nam[kSlots], kterm[kSlots], mthod1[kSlots], mthod2[kSlots];
  double rentl[kSlots], rentm[kSlots], rentb[kSlots];
  int16_t ktrm[kStages][kSlots];
  double ritu[kStages][kSlots];

  void save() {
    std::memcpy(iexist, plan::iexist, sizeof iexist);
    std::memcpy(nam, plan::nam, sizeof nam);
    std::memcpy(kterm, plan::kterm, sizeof kterm);
    std::memcpy(mthod1, plan::mthod1, sizeof mthod1);
    std::memcpy(mthod2, plan::mthod2, sizeof mthod2);
    std::memcpy(rentl, plan::rentl, sizeof rentl);
    std::memcpy(rentm, plan::rentm, sizeof rentm);
    std::memcpy(rentb, plan::rentb, sizeof rentb);
    std::memcpy(ktrm, plan::ktrm, sizeof ktrm);
    std::memcpy(ritu, plan::ritu, sizeof ritu);
  }
  void restore() const {
    std::memcpy(plan::iexist, iexist, sizeof iexist);
    std::memcpy(plan::nam, nam, sizeof nam);
    std::memcpy(plan::kterm, kterm, sizeof kterm);
    std::memcpy(plan::mthod1, mthod1, sizeof mthod1);
    std::memcpy(plan::mthod2, mthod2, sizeof mthod2);
    std::memcpy(plan::rentl, rentl, sizeof rentl);
    std::memcpy(plan::rentm, rentm, sizeof rentm);
    std::memcpy(plan::rentb, rentb, sizeof rentb);
    std::memcpy(plan::ktrm, ktrm, sizeof ktrm);
    std::memcpy(plan::ritu, ritu, sizeof ritu);
  }
};

// Field kinds of one slot in file order: i = 16-bit integer, r = real.
constexpr char kSlotFields[] = "iirrriiiiiirrr";
constexpr int kFieldsPerSlot = sizeof kSlotFields - 1;

// What the integer fields of a slot hold, in file order (empty: a real).
constexpr const char* kFieldNames[kFieldsPerSlot] = {
    "in-use flag",    "category",       "", "", "", "term", "method", "step option", "stage 1 length",
    "stage 2 length", "stage 3 length", "", "", ""};

}  // namespace

// The reader holds integers beyond 16 bits at the nearest limit; this walks
// the same numbers and names the first of the first `count` that does not fit.
platform::Outcome wide_integer(std::string_view text, int count) {
  std::size_t p = 0;
  auto skip_space = [&] {
    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
  };
  for (int f = 0; f < count; ++f) {
    skip_space();
    const std::string slot = "slot " + std::to_string(f / kFieldsPerSlot + 1) + ": ";
    if (kSlotFields[f % kFieldsPerSlot] == 'i') {
      const std::size_t start = p;
      bool negative = false;
      if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
      long long v = 0;
      while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) {
        if (v <= 32768) v = v * 10 + (text[p] - '0');
        ++p;
      }
      if (negative ? v > 32768 : v > 32767) {
        return platform::Failure{slot + kFieldNames[f % kFieldsPerSlot] + " " +
                                 std::string(text.substr(start, p - start)) + " is not from -32768 to 32767"};
      }
    } else {
      if (p < text.size() && text[p] == '+') ++p;
      double v = 0;
      const char* begin = text.data() + p;
      const auto result = platform::read_real(begin, text.data() + text.size(), v);
      if (result.ptr == begin) {
        return platform::Failure{slot + "number " + std::to_string(f + 1) + " of the file is not read as a number"};
      }
      p = static_cast<std::size_t>(result.ptr - text.data());
    }
  }
  return std::nullopt;
}

bool slot_acceptable(int i) {
  if (plan::iexist[i] == 0) return true;
  return plan::iexist[i] == 1 && !plan::check_slot(static_cast<int16_t>(i));
}

PlanLoad read_plan_checked(std::string_view text) {
  PlanCopy before;
  before.save();
  const int count = read_plan(text);
  bool ok = !wide_integer(text, count);
  for (int i = 0; ok && i < kSlots; ++i) ok = slot_acceptable(i);
  if (!ok) {
    before.restore();
    return PlanLoad::refused;
  }
  return PlanLoad::ok;
}

}  // namespace plan
