// SPDX-License-Identifier: GPL-2.0-or-later
// What the schedule fuzz targets ask of a part's periods before they check that its figures add up.
#pragma once

#include <cmath>
#include <vector>

#include "engine/prepayment.h"

namespace fuzz {

// Below 2^52 every yen figure is exact, so the schedule must add up exactly.
inline bool exact(const std::vector<engine::Period>& part) {
  for (const engine::Period& p : part) {
    for (const double v : {p.payment, p.principal, p.interest, p.balance, p.cumulative, p.prepaid}) {
      if (!(std::fabs(v) < 4.5e15)) return false;
    }
  }
  return true;
}

}  // namespace fuzz
