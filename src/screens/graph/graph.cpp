// SPDX-License-Identifier: GPL-2.0-or-later
// The graph screen: its menu, the all-loans cells, the one-loan graph, axes, labels and the four lines.
#include "screens/graph/graph.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "display/draw.h"
#include "display/text.h"
#include "display/view.h"
#include "engine/schedule.h"
#include "plan/plan.h"
#include "screens/entry/lender_table.h"
#include "screens/hardcopy/hardcopy.h"
#include "screens/listing/listing.h"
#include "ui/menu.h"

namespace graph {

constinit GraphState graph_state;

namespace {

constexpr int kMenuEntries = 10;
constexpr int kMenuRowBytes = 48;

char gmenu[kMenuEntries][kMenuRowBytes] = {
    "［メニュ］", " ", "", "", "", "", "", "A: 全て表示", "H: ﾊｰﾄﾞｺﾋﾟｰ", ".: END",
};

struct Cell {
  double x1, y1, x2, y2;
};
// The cells of the all-loans screen, by slot (pixels).
constexpr Cell kCells[plan::kSlots] = {
    {0, 0, 210, 199}, {210, 0, 420, 199}, {0, 199, 210, 399}, {210, 199, 420, 399}, {420, 199, 639, 399},
};

constexpr std::int16_t kFrame = 15;

// The years the schedule arrays hold for slot i (a plan file can carry a longer term).
int drawn_years(int i) { return plan::kterm[i] < 35 ? plan::kterm[i] : 35; }

std::string integer_text(double v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(v));
  return buf;
}

struct Legend {
  std::int16_t colour;
  const char* name;
};
constexpr Legend kLegend[] = {
    {kBalanceColour, "元金残"},
    {kInterestColour, "利息累計"},
    {kYearlyColour, "年償還額"},
    {kCumulativeColour, "償還累計"},
};

// The amount-axis title, "金" over "額", one kanji each at the graph's pixel column 2.
constexpr int kTitleLeft = 2;
constexpr int kTitleDots = 16;             // a kanji's width and height
constexpr int kTitleGap = 2;               // blank columns between the title and an amount label
constexpr double kTitleAt[] = {0.4, 0.6};  // down from the top, as fractions of the amount axis

// World y of the bottom edge of title character k (after the window is set).
double title_y(int k) { return display::fnyu(8) + kTitleAt[k] * kngk * plan::man; }

// World y of amount tick i, and where its label is centred (1 pixel above it).
double tick_y(int i) { return -plan::man * kngkw * i; }
double label_y(int i) { return tick_y(i) - display::fnyh(1); }

// The widest amount label that shares pixel rows with the title, in pixels (0: none).
int widest_label_beside_title() {
  const int h = display::small_height();
  int widest = 0;
  for (int i = 1; i <= static_cast<int>(kngkn); ++i) {
    const int top = display::fny(label_y(i)) - h / 2;
    for (int k = 0; k < 2; ++k) {
      const int bottom = display::fny(title_y(k));
      if (top <= bottom && top + h - 1 >= bottom - kTitleDots + 1) {
        widest = std::max(widest, static_cast<int>(display::small_width(integer_text(i * kngkw))));
      }
    }
  }
  return widest;
}

// The graph's world window, x from -kt1 to right. Mend: an amount label beside "金" or
// "額" (seven digits and more, loans of about 1,000,000万) would run under the title, so
// kt1 grows just enough for the label to end kTitleGap columns clear of it; every graph
// whose labels already clear the title keeps its scale.
void graph_window(double right, double top, double bottom) {
  display::gwindow(-kt1, top, right, bottom);
  const int width = widest_label_beside_title();
  if (width == 0) return;
  const int clear = kTitleLeft + kTitleDots + kTitleGap;  // first column a label may use
  const int label_left = display::fnx(-display::fnxh(4)) - width + 1;
  if (label_left >= clear) return;
  // The axis at pixel a puts the label's right edge at a - 4; half a pixel more keeps
  // the truncation of the conversion on the right side.
  const double axis = clear + width - 1 + 4 + 0.5;
  const double pixels = display::VX2 - display::VX1;
  kt1 = axis * right / (pixels - axis);
  display::gwindow(-kt1, top, right, bottom);
}

void legend() {
  for (int n = 0; n < 4; ++n) {
    display::locate(66, static_cast<std::int16_t>(17 + n));
    display::color(kLegend[n].colour);
    display::dsptext("― ");
    display::color(15);
    display::dsptext(kLegend[n].name);
  }
}

}  // namespace

void aview(std::int16_t slot) {
  const Cell& c = kCells[slot];
  display::view(c.x1, c.y1, c.x2, c.y2);
  display::gwindow(c.x1, c.y1, c.x2, c.y2);
  display::bline(c.x1, c.y1, c.x2, c.y2, kFrame, 1, 0);
}

void nview() { display::cls(3); }

void vwreset() {
  display::view(0, 0, 639, 479);
  display::gwindow(0, 0, 639, 479);
  display::cls(3);
}

void bgrhini() {
  const double man = plan::man;
  // The two axes.
  display::hline(0, 0, 0, -0.95 * kngk * man, kFrame);
  display::hline(0, 0, kt, 0, kFrame);
  // Year ticks and their numbers, 10 pixels below the axis.
  for (int i = 1; i <= static_cast<int>(ktn); ++i) {
    const double x = i * ktw;
    display::hline(x, display::fnyh(2), x, -display::fnyh(2), kFrame);
    display::small_moji(1, 1, kFrame, x, display::fnyh(12) - display::fnyh(2), integer_text(i * ktw).c_str());
  }
  display::kanji(0.3 * kt, vw20, "年", kFrame, 0);
  display::kanji(0.6 * kt, vw20, "数", kFrame, 0);
  // Amount ticks and their numbers in 万, right-aligned left of the axis.
  for (int i = 1; i <= static_cast<int>(kngkn); ++i) {
    const double y = tick_y(i);
    display::hline(display::fnxh(2), y, -display::fnxh(2), y, kFrame);
    display::small_moji(2, 1, kFrame, -display::fnxh(4), label_y(i), integer_text(i * kngkw).c_str());
  }
  display::kanji(display::fnxu(kTitleLeft), title_y(0), "金", kFrame, 0);
  display::kanji(display::fnxu(kTitleLeft), title_y(1), "額", kFrame, 0);
  display::kanji(kt * vwx, display::fnyu(8) + kngk * vwy * man, plan::tyus[plan::ni], kFrame, 0);
}

void bgraph() {
  const int i = plan::ni;
  const int years = drawn_years(i);
  if (years < 1) return;
  auto yearly = [i](int y) {
    const double g = engine::ai[y - 1][i] - engine::ai[y][i] + engine::bi[y - 1][i] - engine::bi[y][i];
    const double r = engine::ar[y][i] - engine::ar[y - 1][i] + engine::br[y][i] - engine::br[y - 1][i];
    return g + r;
  };
  double prev_di = engine::ai[0][i] + engine::bi[0][i];
  double prev_ti = yearly(1);
  double prev_tti = 0;
  double prev_tri = 0;
  double tti = 0;
  for (int y = 1; y <= years; ++y) {
    const double ti = yearly(y);
    tti += ti;
    const double di = engine::ai[y][i] + engine::bi[y][i];
    const double tri = engine::ar[y][i] + engine::br[y][i];
    display::hline(y - 1, -prev_di, y, -di, kBalanceColour);
    display::hline(y - 1, -prev_ti, y, -ti, kYearlyColour);
    display::hline(y - 1, -prev_tti, y, -tti, kCumulativeColour);
    display::hline(y - 1, -prev_tri, y, -tri, kInterestColour);
    prev_di = di;
    prev_ti = ti;
    prev_tti = tti;
    prev_tri = tri;
  }
}

void bgrha() {
  display::cls(3);
  rw1 = 0.4;
  rk1 = 0.25;
  vwx = 0.25;
  vwy = 0.1;
  for (plan::ni = 0; plan::ni < plan::kSlots; ++plan::ni) {
    aview(plan::ni);
    if (plan::iexist[plan::ni] == 0) continue;
    bscl();
    graph_window(kt, -kngk * plan::man, kngk1 * plan::man);
    vw20 = display::fnyu(193);
    bgrhini();
    bgraph();
  }
  // ni is left at 5 here; agraph puts the user's slot back when the screen is left.
}

void bgrhn(std::int16_t k) {
  plan::ni = static_cast<std::int16_t>(k - 1);
  if (plan::iexist[plan::ni] == 0) return;
  rw1 = 0.15;
  rk1 = 0.15;
  nview();
  bscl();
  graph_window(kt + 1.5 * ktw, -(kngk + kngkw) * plan::man, kngk1 * plan::man);
  vw20 = display::fnyu(390);
  vwx = 0.4;
  vwy = 0.3;
  bgrhini();
  bgraph();
  listing::hdrprt();
  legend();
}

void agraph() {
  ui::graph_sw = 1;
  const std::int16_t saved_ni = plan::ni;
  const char* menu[kMenuEntries];
  for (int e = 0; e < kMenuEntries; ++e) menu[e] = gmenu[e];
  for (int k = 1; k <= plan::kSlots; ++k) std::snprintf(gmenu[1 + k], kMenuRowBytes, "%1d: %s", k, plan::tyus[k - 1]);
  bgrha();
  for (;;) {
    display::orgvw();
    ui::menu_disp(kMenuEntries, menu);
    const std::uint8_t key = ui::inmenu();
    if (key >= '1' && key <= '5') {
      bgrhn(static_cast<std::int16_t>(key - '0'));
    } else if (key == 'A') {
      bgrha();
    } else if (key == 'H') {
      hardcopy::hard_copy();
    } else if (key == '.') {
      vwreset();
      plan::ni = saved_ni;
      ui::graph_sw = 0;
      entry::adatain();
      return;
    }
  }
}

void reset() { graph_state = GraphState{}; }

}  // namespace graph
