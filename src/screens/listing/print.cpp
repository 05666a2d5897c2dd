// SPDX-License-Identifier: GPL-2.0-or-later
// The printed listings: header, headings and rows of the yearly or monthly table, piece by piece to the printer.
#include "screens/listing/print.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/amount.h"
#include "engine/schedule.h"
#include "plan/plan.h"
#include "platform/printer_port.h"
#include "printer/channel.h"
#include "screens/listing/listing.h"
#include "screens/listing/names.h"
#include "ui/menu.h"

namespace listing {

namespace {

std::string format(const char* f, ...) {
  char out_img[160];
  va_list args;
  va_start(args, f);
  std::vsnprintf(out_img, sizeof out_img, f, args);
  va_end(args);
  return out_img;
}

void send(const std::string& s) { printer::pr_text(s); }

// The five figures of a row: three of width 10, two of 11, nothing between them.
void send_figures(double s, double g, double r, double d, double t) {
  // Mend: a figure that would fill its column goes ungrouped, so it never touches its neighbour.
  send(engine::column_figure(s, 10));
  send(engine::column_figure(g, 10));
  send(engine::column_figure(r, 10));
  send(engine::column_figure(d, 11));
  send(engine::column_figure(t, 11));
}

void loan_header() {
  const int i = plan::ni;
  send("　　　　借入先名:  ");
  send(category_name(i));
  send("   　返済方法: ");
  send(method_name(i));
  send("   　返済期間: ");
  send(format("%2d年\r\n", plan::kterm[i]));
  send("　　　　借入額　（月）");
  send(engine::intchrcom(plan::rentm[i], 7));
  send("万  ");
  send("　　年　利: ");
  send(format("%6.2f%%", plan::ritu[0][i]));
  if (plan::ritu[1][i] > 0) send(format(" %6.2f%%", plan::ritu[1][i]));
  if (plan::ritu[2][i] > 0) send(format(" %6.2f%%", plan::ritu[2][i]));
  send("\r\n");
  send("　　　　　　　　（ボ）");
  send(engine::intchrcom(plan::rentb[i], 7));
  send("万");
  send("\r\n");
}

}  // namespace

void lhdrprt() {
  loan_header();
  send("　　　年数　　　年間　　　　年間元金　　　年間利息");
  send("　　　年末元金　　　支払利息\r\n");
  send("　　　　　　　　支払額　　　償還額　　　　支払額　");
  send("　　　の残高　　　　累計額\r\n");
}

void llprt(std::int16_t a) {
  year_figures(a);
  send(format("    %4d", a));
  send_figures(engine::si, engine::gi, engine::ri, engine::di, engine::tri);
}

void lmhdrprt() {
  loan_header();
  send("\r\n");
  send("    月 　回数    月払返済     元　金      利　息");
  send("　　　元本残高     利息累計\r\n");
}

void lm1prt(std::int16_t k) {
  send(format("    %2d %4d", k, ms + k - 1));
  send_figures(engine::asi[k], engine::agi[k], engine::ari[k], engine::adi[k], engine::atri[k]);
}

void lm2prt(std::int16_t k) {
  send(format("    %2d %4d", k, ms / 6 + k));
  send_figures(engine::bsi[k], engine::bgi[k], engine::bri[k], engine::bdi[k], engine::btri[k]);
}

void lm3prt() {
  send("    年償還額 ");
  engine::final_year(plan::ns);
  send_figures(engine::si, engine::gi, engine::ri, engine::di, engine::tri);
}

void lmprt() {
  mthchk();
  engine::expand_year();
  for (std::int16_t k = 1; k <= 12; ++k) {
    lm1prt(k);
    send("\r\n");
  }
  send("\r\n");
  for (std::int16_t k = 1; k <= 2; ++k) {
    lm2prt(k);
    send("\r\n");
  }
  send("\r\n");
  engine::y1cal(plan::ns);
  lm3prt();
  send("\r\n");
}

void lprt() {
  // A slot not in use has no plan to print: the command does nothing at all.
  if (plan::iexist[plan::ni] == 0) return;
  PRN = printer::pr_status();
  if ((PRN & 0x80) == 0 || (PRN & 0x10) == 0) {
    ui::errmsg("ﾌﾟﾘﾝﾀnotready");
    platform::printer_end();  // nothing was sent; the job is dropped
    return;
  }
  ui::guidmsg("ﾌﾟﾘﾝﾄ出力中");
  for (int n = 0; n < 3; ++n) send("\r\n");
  if (plan::mysw == 1) {
    lhdrprt();
    for (std::int16_t a = 1; a <= last_year(plan::ni); ++a) {
      llprt(a);
      send("\r\n");
    }
    send("\x0C");
  } else {
    lmhdrprt();
    lmprt();
  }
  // A print that lost bytes on the way is reported ("ﾌﾟﾘﾝﾀerror"), never passed off as done.
  printer::pr_end();
}

}  // namespace listing
