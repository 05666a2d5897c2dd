// SPDX-License-Identifier: GPL-2.0-or-later
// The scale of a loan's graph: year and amount steps chosen from its term and total repayment.
#include "engine/amount.h"
#include "engine/schedule.h"
#include "plan/plan.h"
#include "screens/graph/graph.h"

namespace graph {

void bscl() {
  const int i = plan::ni;
  const int t = plan::kterm[i];
  const int last = t < 35 ? t : 35;  // the arrays end at year 35
  ktw = t < 10 ? 1 : (t < 15 ? 2 : 5);
  ktn = static_cast<double>(engine::int45((t + 2) / ktw));
  kt = (ktn + 1) * ktw;
  kt1 = kt * rw1;

  hgokei = (engine::ar[last < 0 ? 0 : last][i] + engine::br[last < 0 ? 0 : last][i]) / plan::man + plan::rentl[i];
  kngkw = 100;
  if (300 > hgokei) {
    kngkw = 10;
    if (hgokei < 10) kngkw = 1;
  }
  kngkn = static_cast<double>(engine::int45(hgokei / kngkw));
  kww = static_cast<double>(engine::int45((kngkn + 11) / 12));
  if (kww < 1) {
    // A total below 1 万 would give no step at all (and a division by zero):
    // the axis then gets one step of 1 万.
    kww = 1;
    kngkw = 1;
    kngkn = 1;
  } else {
    kngkw = kngkw * kww;
    kngkn = static_cast<double>(engine::int45((kngkn + kww - 1) / kww));
  }
  kngk = static_cast<double>(engine::int45((kngkn + 1) * kngkw));
  kngk1 = kngk * rk1;
}

}  // namespace graph
