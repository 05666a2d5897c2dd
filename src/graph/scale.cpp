// The scale of a loan's graph: year and amount steps chosen from its term and total repayment.
#include "calc/amount.h"
#include "calc/schedule.h"
#include "graph/graph.h"
#include "shell/plan.h"

namespace graph {

double ktw = 0;
double ktn = 0;
double kt = 0;
double kt1 = 0;
double hgokei = 0;
double kngkw = 0;
double kngkn = 0;
double kww = 0;
double kngk = 0;
double kngk1 = 0;

void bscl() {
  const int i = shell::ni;
  const int t = shell::kterm[i];
  const int last = t < 35 ? t : 35;  // the arrays end at year 35
  ktw = t < 10 ? 1 : (t < 15 ? 2 : 5);
  ktn = static_cast<double>(calc::int45((t + 2) / ktw));
  kt = (ktn + 1) * ktw;
  kt1 = kt * rw1;

  hgokei = (calc::ar[last < 0 ? 0 : last][i] + calc::br[last < 0 ? 0 : last][i]) / shell::man + shell::rentl[i];
  kngkw = 100;
  if (300 > hgokei) {
    kngkw = 10;
    if (hgokei < 10) kngkw = 1;
  }
  kngkn = static_cast<double>(calc::int45(hgokei / kngkw));
  kww = static_cast<double>(calc::int45((kngkn + 11) / 12));
  if (kww < 1) {
    // A total below 1 万 would give no step at all (and a division by zero):
    // the axis then gets one step of 1 万.
    kww = 1;
    kngkw = 1;
    kngkn = 1;
  } else {
    kngkw = kngkw * kww;
    kngkn = static_cast<double>(calc::int45((kngkn + kww - 1) / kww));
  }
  kngk = static_cast<double>(calc::int45((kngkn + 1) * kngkw));
  kngk1 = kngk * rk1;
}

}  // namespace graph
