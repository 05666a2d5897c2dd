// SPDX-License-Identifier: GPL-2.0-or-later
// The yearly and monthly tables of the listing screen and the loan header above them.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "display/draw.h"
#include "display/text.h"
#include "engine/schedule.h"
#include "plan/plan.h"
#include "screens/listing/listing.h"
#include "screens/listing/names.h"

namespace listing {

namespace {

// Formats into a line buffer; every line of the tables is composed this way
// before it is written.
std::string format(const char* f, ...) {
  char out_img[160];
  va_list args;
  va_start(args, f);
  std::vsnprintf(out_img, sizeof out_img, f, args);
  va_end(args);
  return out_img;
}

void put(const std::string& s) { display::dsptext(s.c_str()); }

void at(int col, int row, const std::string& s) {
  display::locate(static_cast<std::int16_t>(col), static_cast<std::int16_t>(row));
  put(s);
}

// The five figures of a row, each after one space: three of width 10, two of 11.
void figures(double s, double g, double r, double d, double t) {
  put(" " + engine::intchrcom(s, 10));
  put(" " + engine::intchrcom(g, 10));
  put(" " + engine::intchrcom(r, 10));
  put(" " + engine::intchrcom(d, 11));
  put(" " + engine::intchrcom(t, 11));
}

}  // namespace

void spcprt(std::int16_t first, std::int16_t last) {
  const std::string blank = format("%79s", " ");
  for (int r = first; r <= last; ++r) at(0, r, blank);
}

void year_figures(std::int16_t a) {
  engine::y1cal(a);
  engine::final_year(a);
}

void hdrprt() {
  const int i = plan::ni;
  spcprt(0, 2);
  at(0, 0, format("%s %s %s", plan::kak1, slot_numeral(i), plan::kak2));
  at(8, 0, "借入先名:");
  at(19, 0, category_name(i));
  at(30, 0, "返済方法:");
  at(40, 0, method_name(i));
  at(51, 0, "返済期間:");
  at(60, 0, format("%2d年", plan::kterm[i]));
  at(8, 1, "借入額");
  at(14, 1, "(月):");
  put(format("%s万", engine::intchrcom(plan::rentm[i], 7).c_str()));
  at(30, 1, "年　利:");
  put(format("    %6.2f%%", plan::ritu[0][i]));
  if (plan::ritu[1][i] > 0) put(format(" %6.2f%%", plan::ritu[1][i]));
  if (plan::ritu[2][i] > 0) put(format(" %6.2f%%", plan::ritu[2][i]));
  at(14, 2, "(ボ):");
  put(format("%s万", engine::intchrcom(plan::rentb[i], 7).c_str()));
}

void hdrprt1() {
  spcprt(3, 5);
  at(0, 3, "年数");
  at(9, 3, "年間");
  at(18, 3, "年間元金");
  at(29, 3, "年間利息");
  at(41, 3, "年末元金");
  at(53, 3, "支払利息");
  at(9, 4, "支払額");
  at(18, 4, "償還額");
  at(29, 4, "支払額");
  at(41, 4, "の残高");
  at(53, 4, "累計額");
}

void hdrprt2() {
  spcprt(3, 5);
  at(0, 4, "月　回数");
  at(10, 4, "月払返済");
  at(21, 4, "  元　金");
  at(32, 4, "  利　息");
  at(44, 4, "元本残高");
  at(56, 4, "利息累計");
}

void y1prt(std::int16_t a, std::int16_t row) {
  at(0, row, format("%4d", a));
  figures(engine::si, engine::gi, engine::ri, engine::di, engine::tri);
}

void year_rows() {
  for (std::int16_t a = plan::ns; a <= ne; ++a) {
    year_figures(a);
    y1prt(a, static_cast<std::int16_t>(a - plan::ns + 5));
  }
}

void yprt() {
  display::cls(3);
  hdrprt();
  hdrprt1();
  nenchk();
  year_rows();
}

void m1prt(std::int16_t k) {
  put(format("%2d %4d", k, ms + k - 1));
  figures(engine::asi[k], engine::agi[k], engine::ari[k], engine::adi[k], engine::atri[k]);
}

void m2prt(std::int16_t k) {
  put(format("%2d %4d", k, ms / 6 + k));
  figures(engine::bsi[k], engine::bgi[k], engine::bri[k], engine::bdi[k], engine::btri[k]);
}

void m3prt() {
  put("年償還額");
  // The figures come from y1cal(ns); the last year of the term settles its residual.
  engine::final_year(plan::ns);
  put(engine::intchrcom(engine::si, 10));
  put(" " + engine::intchrcom(engine::gi, 10));
  put(" " + engine::intchrcom(engine::ri, 10));
  put(" " + engine::intchrcom(engine::di, 11));
  put(" " + engine::intchrcom(engine::tri, 11));
}

void mprt() {
  display::cls(3);
  hdrprt();
  hdrprt2();
  mthchk();
  engine::expand_year();
  for (std::int16_t k = 1; k <= 12; ++k) {
    display::locate(0, static_cast<std::int16_t>(k + 4));
    m1prt(k);
  }
  for (std::int16_t k = 1; k <= 2; ++k) {
    display::locate(0, static_cast<std::int16_t>(k + 17));
    m2prt(k);
  }
  display::locate(0, 21);
  engine::y1cal(plan::ns);
  m3prt();
}

}  // namespace listing
