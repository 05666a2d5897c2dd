// SPDX-License-Identifier: GPL-2.0-or-later
// The listing screen's menu loop: loan choice, start year, unit, paging, print and hard copy.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "display/draw.h"
#include "plan/plan.h"
#include "screens/hardcopy/hardcopy.h"
#include "screens/listing/listing.h"
#include "screens/listing/names.h"
#include "screens/listing/print.h"
#include "ui/field.h"
#include "ui/menu.h"

namespace listing {

constinit ListingState listing_state;

namespace {

const char* const kFixedRows[kMenuRows] = {
    "［メニュ］", " ",     "P: 印書", "S: 開始年度", nullptr,     "T: 出力単位", nullptr,       nullptr,
    nullptr,      nullptr, nullptr,   nullptr,       "N: 次　頁", "B: 前　頁",   "H: ﾊｰﾄﾞｺﾋﾟｰ", ".: END",
};

void set_row(int row, const char* text) { std::snprintf(amenu[row], kMenuRowBytes, "%s", text); }

void write_year_row() { std::snprintf(amenu[4], kMenuRowBytes, "   %2d 年", plan::ns); }
// Paging back writes the year with one leading space less.
void write_year_row_back() { std::snprintf(amenu[4], kMenuRowBytes, "  %2d 年", plan::ns); }
void write_unit_row() { std::snprintf(amenu[6], kMenuRowBytes, "   %s  単位", plan::my[plan::mysw == 0 ? 0 : 1]); }

void build_menu() {
  for (int r = 0; r < kMenuRows; ++r)
    if (kFixedRows[r] != nullptr) set_row(r, kFixedRows[r]);
  write_year_row();
  write_unit_row();
  for (int k = 1; k <= plan::kSlots; ++k) std::snprintf(amenu[6 + k], kMenuRowBytes, "%1d: %s", k, plan::tyus[k - 1]);
}

// Falls back to year 1 when ns lies outside the term of slot ni.
void clamp_start_year() {
  if (plan::ns > last_year(plan::ni) || plan::ns <= 0) plan::ns = 1;
  write_year_row();
}

// Whether a paging step must redraw: the year changed, and the slot is in use.
// A slot not in use is never drawn, so paging on it only moves the start year
// (drawing it would show another loan's monthly figures under an empty header).
bool page_changed() { return plan::ns != nsw && plan::iexist[plan::ni] != 0; }

}  // namespace

void nenchk() {
  clamp_start_year();
  const int last = plan::ns + 19;
  ne = static_cast<std::int16_t>(last < last_year(plan::ni) ? last : last_year(plan::ni));
}

void mthchk() {
  clamp_start_year();
  ms = static_cast<std::int16_t>((plan::ns - 1) * 12 + 1);
}

void ymprt() {
  if (plan::iexist[plan::ni] == 0) return;
  if (plan::mysw == 1)
    yprt();
  else
    mprt();
}

void bprt1(std::int16_t k) {
  plan::ni = static_cast<std::int16_t>(k - 1);
  ymprt();
}

void bprt2() {
  double value = 1.0;
  ui::guidmsg("開始年度? ");
  ui::getreal(&value);
  // The year is judged before it is narrowed to 16 bits, so that a long row
  // of digits or a far-off year is refused like any year outside the term.
  const double y = std::trunc(value);
  if (!(y >= 1 && y <= plan::kterm[plan::ni] && y <= kMaxYear)) return;
  plan::ns = static_cast<std::int16_t>(y);
  nenchk();
  ymprt();
}

void bprt3() {
  ui::guidclr();
  plan::mysw = static_cast<std::int16_t>(1 - plan::mysw);
  write_unit_row();
  ymprt();
}

void n1prt() {
  nsw = plan::ns;
  plan::ns = static_cast<std::int16_t>(plan::ns + 20);
  nenchk();
  write_year_row();
  if (page_changed()) {
    display::cls(3);
    hdrprt();
    hdrprt1();
    year_rows();
  }
}

void b1prt() {
  nsw = plan::ns;
  plan::ns = static_cast<std::int16_t>(plan::ns - 20);
  nenchk();
  // Kept as the screen always did it: row 4 stands one column further left after "B".
  write_year_row_back();
  if (page_changed()) {
    display::cls(1);
    hdrprt();
    hdrprt1();
    year_rows();
  }
}

void nprt() {
  if (plan::mysw == 1) {
    n1prt();
    return;
  }
  nsw = plan::ns;
  plan::ns = static_cast<std::int16_t>(plan::ns + 1);
  mthchk();
  write_year_row();
  if (page_changed()) {
    display::cls(1);
    mprt();
  }
}

void bprt() {
  if (plan::mysw == 1) {
    b1prt();
    return;
  }
  nsw = plan::ns;
  plan::ns = static_cast<std::int16_t>(plan::ns - 1);
  mthchk();
  write_year_row_back();
  if (page_changed()) {
    display::cls(1);
    mprt();
  }
}

void aprt() {
  build_menu();
  ymprt();
  const char* rows[kMenuRows];
  for (int r = 0; r < kMenuRows; ++r) rows[r] = amenu[r];
  for (;;) {
    ui::menu_disp(kMenuRows, rows);
    const std::uint8_t key = ui::inmenu();
    switch (key) {
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
        bprt1(static_cast<std::int16_t>(key - '0'));
        break;
      case 'S':
        bprt2();
        break;
      case 'T':
        bprt3();
        break;
      case 'N':
        nprt();
        break;
      case 'B':
        bprt();
        break;
      case 'P':
        lprt();
        break;
      case 'H':
        hardcopy::hard_copy();
        break;
      case '.':
        plan::ns = 1;
        return;
      default:
        break;
    }
  }
}

void reset() { listing_state = ListingState{}; }

}  // namespace listing
