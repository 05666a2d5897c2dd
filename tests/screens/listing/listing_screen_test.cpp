// SPDX-License-Identifier: GPL-2.0-or-later
// Scenario tests of the listing screen: tables, header, paging, start year, unit and loan choice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/amount.h"
#include "engine/schedule.h"
#include "plan/plan.h"
#include "platform/screen_text.h"
#include "screens/listing/listing.h"
#include "screens/listing_plans_test.h"

namespace {

using namespace listing_test;

std::string year_text(int year) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%4d", year);
  return buf;
}

// The table part (columns 0-63) of a screen text.
std::string table_part(const std::string& text) {
  std::string out;
  for (int r = 0; r < 25; ++r) out += cells(row_of(text, r), 64) + "\n";
  return out;
}

// Cells from..to-1 of row r of a screen text.
std::string cell_range(const std::string& text, int r, int from, int to) {
  const std::string row = cells(row_of(text, r), to);
  return row.substr(cells(row, from).size());
}

// The first n cells of the menu column (from column 67) of row r.
std::string menu_cells(const std::string& text, int r, int n) { return cell_range(text, r, 67, 67 + n); }

class ListingScreen : public ::testing::Test {
 protected:
  void SetUp() override { reset_all(); }
};

TEST_F(ListingScreen, ThirtyFiveYearLoanPagesTwentyYearsAtATime) {
  put_loan(0, thirty_five_years());
  const auto status = support::run_headless(listing::aprt, "{Shot p1}N{Shot p2}N{Shot p3}B{Shot p4}NB{Shot p5}.");
  EXPECT_FALSE(status.has_value()) << "END returns from the screen";
  EXPECT_EQ(plan::ns, 1) << "END sets the start year back to 1";

  struct Case {
    const char* shot;
    int first, last;  // years listed in rows 5 on
  };
  const Case cases[] = {{"p1", 1, 20}, {"p2", 21, 35}, {"p3", 1, 20}, {"p4", 1, 20}, {"p5", 1, 20}};
  for (const Case& c : cases) {
    const std::string text = shot_text(c.shot);
    for (int r = 5; r <= 24; ++r) {
      const int year = c.first + r - 5;
      const std::string row = cells(row_of(text, r), 64);
      if (year <= c.last)
        EXPECT_EQ(row.substr(0, 4), year_text(year)) << "shot=" << c.shot << " row=" << r;
      else
        EXPECT_EQ(row, std::string(64, ' ')) << "shot=" << c.shot << " row=" << r << " is erased";
    }
    EXPECT_EQ(cells(row_of(text, 0), 8), "（ １ ）") << "shot=" << c.shot << " header";
  }
  // "B" on the first page changes nothing in the table, but writes the year
  // in menu row 4 one column further left.
  EXPECT_EQ(table_part(shot_text("p4")), table_part(shot_text("p3")));
  EXPECT_EQ(menu_cells(shot_text("p3"), 4, 8), "    1 年");
  EXPECT_EQ(menu_cells(shot_text("p4"), 4, 8), "   1 年 ");
  EXPECT_EQ(menu_cells(shot_text("p2"), 4, 8), "   21 年");
}

TEST_F(ListingScreen, LoanOfTwentyYearsHasOnePage) {
  Loan l = thirty_five_years();
  l.kterm = 20;
  l.ktrm[2] = 10;
  put_loan(0, l);
  support::run_headless(listing::aprt, "{Shot a}N{Shot b}B{Shot c}");
  EXPECT_EQ(table_part(shot_text("b")), table_part(shot_text("a"))) << "N wraps to year 1: nothing changes";
  EXPECT_EQ(cells(row_of(shot_text("a"), 24), 4), "  20");
  EXPECT_EQ(table_part(shot_text("c")), table_part(shot_text("a")));
  EXPECT_EQ(plan::ns, 1);
}

TEST_F(ListingScreen, HeaderAndYearlyHeadings) {
  put_loan(0, thirty_five_years());
  support::run_headless(listing::aprt, "");
  const std::string text = support::screen_text();
  EXPECT_EQ(cells(row_of(text, 0), 64), "（ １ ）借入先名:  公    庫   返済方法: 元利均等   返済期間:35年");
  // The ideographic space reads back as two blank cells.
  EXPECT_EQ(cells(row_of(text, 1), 64), "        借入額(月):  1,500万  年  利:      3.00%   3.00%   4.00%");
  EXPECT_EQ(cells(row_of(text, 2), 64), "              (ボ):    500万" + std::string(36, ' '));
  EXPECT_EQ(cells(row_of(text, 3), 64), "年数     年間     年間元金   年間利息    年末元金    支払利息   ");
  EXPECT_EQ(cells(row_of(text, 4), 64), "         支払額   償還額     支払額      の残高      累計額     ");
}

TEST_F(ListingScreen, OneYearLevelLoanListsOneRowWithTheResidualPaid) {
  put_loan(0, one_year_level());
  ASSERT_EQ(engine::ai[1][0], 4) << "the schedule leaves 4 yen";
  support::run_headless(listing::aprt, "");
  const std::string text = support::screen_text();
  EXPECT_EQ(cells(row_of(text, 5), 64), "   1  1,066,180  1,000,000     66,180           0      66,180   ");
  EXPECT_EQ(cells(row_of(text, 6), 64), std::string(64, ' '));
  EXPECT_EQ(cell_range(text, 0, 51, 64), "返済期間: 1年");
}

TEST_F(ListingScreen, LastYearShowsBalanceZeroWithANegativeResidual) {
  put_loan(0, two_year_level());
  ASSERT_EQ(engine::ai[2][0], -2) << "the schedule ends at -2 yen";
  const double principal = engine::ai[1][0] - engine::ai[2][0];
  const double interest = engine::ar[2][0] - engine::ar[1][0];
  const std::string payment = engine::intchrcom(principal + interest - 2, 10);
  const std::string repaid = engine::intchrcom(principal - 2, 10);
  const std::string cumulative = engine::intchrcom(engine::ar[2][0], 11);

  plan::mysw = 1;
  support::run_headless(listing::aprt, "{Shot yearly}T{Shot monthly}N{Shot last}");
  const std::string yearly = cells(row_of(shot_text("yearly"), 6), 61);
  EXPECT_EQ(yearly, "   2 " + payment + " " + repaid + " " + engine::intchrcom(interest, 10) + " " +
                        engine::intchrcom(0, 11) + " " + cumulative);
  // The total line of the monthly table of the last year (year 2, reached by "N").
  EXPECT_EQ(menu_cells(shot_text("last"), 4, 8), "    2 年");
  EXPECT_EQ(cells(row_of(shot_text("last"), 21), 64), "年償還額" + payment + " " + repaid + " " +
                                                          engine::intchrcom(interest, 10) + " " +
                                                          engine::intchrcom(0, 11) + " " + cumulative);
  // The months of year 2 end at exactly 0 as well.
  EXPECT_EQ(cell_range(shot_text("last"), 16, 41, 52), engine::intchrcom(0, 11));
}

// Every figure of a listing reads back as its value, however wide: a cumulative
// interest beyond a billion and a negative bonus balance of nine digits (monthly
// part 12,000万 of a 1,000万 loan) keep every digit and their sign.
TEST_F(ListingScreen, FiguresTooWideForTheirColumnsReadBackWhole) {
  Loan large;
  large.rentl = 999999;
  large.rentm = 999999;
  large.kterm = 35;
  large.ritu[0] = 1;
  Loan negative_bonus;
  negative_bonus.rentl = 1000;
  negative_bonus.rentm = 12000;
  negative_bonus.kterm = 35;
  negative_bonus.ritu[0] = 5;
  // The figures of a table row after its label, without separators, as numbers.
  const auto numbers_of = [](const std::string& row, std::size_t label) {
    std::vector<long long> out;
    std::string token;
    for (char ch : row.substr(label) + " ") {
      if (ch == ' ') {
        if (!token.empty()) out.push_back(std::stoll(token));
        token.clear();
      } else if (ch != ',') {
        token += ch;
      }
    }
    return out;
  };
  const auto rounded = [](double v) { return std::llround(v); };
  bool wide_seen = false, negative_wide_seen = false;
  for (const Loan& loan : {large, negative_bonus}) {
    reset_all();
    put_loan(0, loan);
    plan::mysw = 1;
    support::run_headless(listing::aprt, "{Shot yearly}T{Shot months}");
    const std::string yearly = shot_text("yearly");
    for (std::int16_t a = 1; a <= 20; ++a) {
      const std::string row = cells(row_of(yearly, a + 4), 64);
      engine::y1cal(a);
      engine::final_year(a);
      const std::vector<long long> want = {rounded(engine::si), rounded(engine::gi), rounded(engine::ri),
                                           rounded(engine::di), rounded(engine::tri)};
      EXPECT_EQ(numbers_of(row, 4), want) << "year " << a << ": " << row;
      wide_seen = wide_seen || engine::tri >= 1e9;
    }
    const std::string months = shot_text("months");
    plan::ns = 1;
    engine::expand_year();
    for (int b = 1; b <= 2; ++b) {
      const std::string row = cells(row_of(months, b + 17), 64);
      const std::vector<long long> want = {rounded(engine::bsi[b]), rounded(engine::bgi[b]), rounded(engine::bri[b]),
                                           rounded(engine::bdi[b]), rounded(engine::btri[b])};
      EXPECT_EQ(numbers_of(row, 7), want) << "bonus " << b << ": " << row;
      negative_wide_seen = negative_wide_seen || engine::bdi[b] <= -1e8;
    }
  }
  EXPECT_TRUE(wide_seen) << "a cumulative interest of ten digits was listed";
  EXPECT_TRUE(negative_wide_seen) << "a negative balance of nine digits was listed";
}

TEST_F(ListingScreen, MonthlyTableNumbersMonthsAndBonusPaymentsOfYearThree) {
  put_loan(0, thirty_five_years());
  plan::mysw = 0;
  plan::ns = 3;
  support::run_headless(listing::aprt, "");
  const std::string text = support::screen_text();
  EXPECT_EQ(cells(row_of(text, 4), 64), "月  回数  月払返済     元  金     利  息    元本残高    利息累計");
  for (int k = 1; k <= 12; ++k) {
    char want[16];
    std::snprintf(want, sizeof want, "%2d %4d", k, 24 + k);
    EXPECT_EQ(cells(row_of(text, 4 + k), 7), want) << "month=" << k;
  }
  EXPECT_EQ(cells(row_of(text, 18), 7), " 1    5");
  EXPECT_EQ(cells(row_of(text, 19), 7), " 2    6");
  EXPECT_EQ(cells(row_of(text, 21), 8), "年償還額");
  // Twelve months and two bonus payments add up to the year's total line.
  engine::y1cal(3);
  EXPECT_EQ(cell_range(text, 21, 8, 18), engine::intchrcom(engine::si, 10));
  EXPECT_EQ(menu_cells(text, 6, 11), "   月  単位");
}

TEST_F(ListingScreen, MonthlyPagingWrapsAndBOnYearOneRedrawsNothing) {
  put_loan(0, thirty_five_years());
  plan::mysw = 0;
  plan::ns = 35;
  support::run_headless(listing::aprt, "{Shot y35}N{Shot y1}B{Shot back}");
  EXPECT_EQ(cells(row_of(shot_text("y35"), 5), 7), " 1  409");
  EXPECT_EQ(cell_range(shot_text("y35"), 21, 41, 52), engine::intchrcom(0, 11)) << "last year ends at 0";
  EXPECT_EQ(cells(row_of(shot_text("y1"), 5), 7), " 1    1");
  EXPECT_EQ(table_part(shot_text("back")), table_part(shot_text("y1")));
  EXPECT_EQ(menu_cells(shot_text("y1"), 4, 8), "    1 年");
  EXPECT_EQ(menu_cells(shot_text("back"), 4, 8), "   1 年 ");
}

TEST_F(ListingScreen, StartYearEntry) {
  struct Case {
    const char* typed;
    int ns;  // start year afterwards (it was 3)
  };
  const Case cases[] = {
      {"2.9", 2},       {"35", 35},   {"0", 3}, {"-5", 3}, {"36", 3}, {"", 1},  // an empty entry is year 1
      {"65537", 3},     {"65556", 3},  // would pass as 1 and 20 if narrowed to 16 bits first
      {"123456789", 3},
  };
  for (const Case& c : cases) {
    reset_all();
    put_loan(0, thirty_five_years());
    plan::ns = 3;
    support::run_headless(listing::aprt, std::string("S") + c.typed + "{Enter}");
    EXPECT_EQ(plan::ns, c.ns) << "typed=" << c.typed;
    const std::string text = support::screen_text();
    EXPECT_EQ(cells(row_of(text, 5), 4), year_text(c.ns)) << "typed=" << c.typed;
    char want[16];
    std::snprintf(want, sizeof want, "   %2d 年", c.ns);
    EXPECT_EQ(menu_cells(text, 4, 8), want) << "typed=" << c.typed;
  }
}

TEST_F(ListingScreen, UnitSwitchRedrawsAtOnce) {
  put_loan(0, thirty_five_years());
  plan::ns = 5;
  support::run_headless(listing::aprt, "T{Shot m}T{Shot y}");
  EXPECT_EQ(plan::mysw, 1);
  EXPECT_EQ(cells(row_of(shot_text("m"), 5), 7), " 1   49") << "the months of year 5";
  EXPECT_EQ(menu_cells(shot_text("m"), 6, 11), "   月  単位");
  EXPECT_EQ(cells(row_of(shot_text("y"), 5), 4), "   5");
  EXPECT_EQ(menu_cells(shot_text("y"), 6, 11), "   年  単位");
}

TEST_F(ListingScreen, ChoosingALoanClampsTheStartYearAndAnEmptySlotKeepsTheScreen) {
  put_loan(0, thirty_five_years());
  put_loan(1, one_year_level());
  plan::ns = 21;
  support::run_headless(listing::aprt, "{Shot first}3{Shot empty}2{Shot second}");
  EXPECT_EQ(cells(row_of(shot_text("first"), 5), 4), "  21");
  EXPECT_EQ(table_part(shot_text("empty")), table_part(shot_text("first"))) << "slot 3 is not in use";
  EXPECT_EQ(cells(row_of(shot_text("second"), 0), 8), "（ ２ ）");
  EXPECT_EQ(cells(row_of(shot_text("second"), 5), 4), "   1") << "year 21 lies beyond the 1-year term";
  EXPECT_EQ(plan::ni, 1);
}

TEST_F(ListingScreen, PagingOnASlotNotInUseDrawsNothing) {
  // Slot 2 is chosen while it is empty: the previous table stays. Paging then
  // clamps the start year to 1 but must not draw the empty slot (which would
  // show slot 1's months under a blank header).
  struct Case {
    const char* name;
    std::int16_t mysw, ns;
    const char* key;
    const char* row4;  // menu row 4 afterwards
  };
  const Case cases[] = {
      {"monthly N", 0, 2, "N", "    1 年"},
      {"monthly B", 0, 3, "B", "   1 年 "},
      {"yearly N", 1, 5, "N", "    1 年"},
      {"yearly B", 1, 5, "B", "   1 年 "},
  };
  for (const Case& c : cases) {
    reset_all();
    put_loan(0, thirty_five_years());
    plan::mysw = c.mysw;
    plan::ns = c.ns;
    support::run_headless(listing::aprt, std::string("2{Shot before}") + c.key + "{Shot after}");
    EXPECT_EQ(plan::ns, 1) << "case=" << c.name;
    EXPECT_EQ(table_part(shot_text("after")), table_part(shot_text("before"))) << "case=" << c.name;
    EXPECT_EQ(cells(row_of(shot_text("after"), 0), 8), "（ １ ）") << "case=" << c.name;
    EXPECT_EQ(menu_cells(shot_text("after"), 4, 8), c.row4) << "case=" << c.name;
  }
}

TEST_F(ListingScreen, PlanFileTermBeyondTheArraysListsTheYearsHeld) {
  // A plan file can carry a term longer than the 35 years the schedule holds,
  // and codes that name no category: the listing stops at year 35 and leaves
  // the name blank.
  put_loan(0, thirty_five_years());
  plan::kterm[0] = 40;
  plan::nam[0] = 0;
  plan::ns = 30;
  support::run_headless(listing::aprt, "P");
  const std::string text = support::screen_text();
  EXPECT_EQ(cells(row_of(text, 5), 4), "  30");
  EXPECT_EQ(cells(row_of(text, 10), 4), "  35");
  EXPECT_EQ(cells(row_of(text, 11), 64), std::string(64, ' '));
  EXPECT_EQ(cell_range(text, 0, 8, 30), "借入先名:" + std::string(13, ' '));
  EXPECT_EQ(cell_range(text, 0, 51, 64), "返済期間:40年");
  // The print has the 35 years held.
  std::size_t lines = 0;
  const auto& bytes = platform::printer_recorded();
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == '\r' && bytes[i + 1] == '\n') ++lines;
  EXPECT_EQ(lines, 3u + 5u + 35u);
}

TEST_F(ListingScreen, MenuRows) {
  put_loan(0, one_year_level());
  support::run_headless(listing::aprt, "");
  const std::string text = support::screen_text();
  const char* const want[16] = {"［メニュ］",   " ",
                                "P: 印書",      "S: 開始年度",
                                "    1 年",     "T: 出力単位",
                                "   年  単位",  "1: 融資先 １",
                                "2: 融資先 ２", "3: 融資先 ３",
                                "4: 融資先 ４", "5: 融資先 ５",
                                "N: 次  頁",    "B: 前  頁",
                                "H: ﾊｰﾄﾞｺﾋﾟｰ",  ".: END"};
  for (int r = 0; r < 16; ++r) {
    const std::string w = want[r];
    EXPECT_EQ(menu_cells(text, r, platform::display_columns(w)), w) << "row=" << r;
  }
  EXPECT_EQ(platform::cell_color(69, 0), 14) << "title in yellow";
  EXPECT_EQ(platform::cell_color(70, 2), 3) << "the cursor starts on P";
  EXPECT_EQ(platform::cell_color(70, 3), 15) << "entries in white";
}

}  // namespace
