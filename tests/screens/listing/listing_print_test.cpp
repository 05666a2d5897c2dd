// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the printed listings: the bytes "P: 印書" sends to the printer for yearly and monthly tables.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/amount.h"
#include "engine/schedule.h"
#include "plan/plan.h"
#include "platform/printer_port.h"
#include "printer/render.h"
#include "screens/listing/listing.h"
#include "screens/listing/print.h"
#include "screens/listing_plans_test.h"
#include "support/harness.h"

namespace {

using namespace listing_test;

// The printer stream read back as text: every kanji frame ESC K j1 j2 ESC H
// turned back from JIS into its character, the rest taken byte for byte.
std::string stream_text(const std::vector<std::uint8_t>& bytes) {
  std::string cp932;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == 0x1B && i + 5 < bytes.size() && bytes[i + 1] == 'K' && bytes[i + 4] == 0x1B &&
        bytes[i + 5] == 'H') {
      const int j1 = bytes[i + 2], j2 = bytes[i + 3];
      const int s1 = (j1 + 1) / 2 + (j1 <= 0x5E ? 0x70 : 0xB0);
      const int s2 = (j1 % 2 == 1) ? j2 + (j2 >= 0x60 ? 0x20 : 0x1F) : j2 + 0x7E;
      cp932 += static_cast<char>(s1);
      cp932 += static_cast<char>(s2);
      i += 5;
    } else {
      cp932 += static_cast<char>(bytes[i]);
    }
  }
  iconv_t cd = iconv_open("UTF-8", "CP932");
  std::string out(cp932.size() * 3 + 16, '\0');
  char* in = cp932.data();
  std::size_t in_left = cp932.size();
  char* o = out.data();
  std::size_t out_left = out.size();
  iconv(cd, &in, &in_left, &o, &out_left);
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

// The lines of a stream text, split at CR LF (the text after the last CR LF last).
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) {
      lines.push_back(text.substr(pos));
      return lines;
    }
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
}

std::string figures(double s, double g, double r, double d, double t) {
  return engine::intchrcom(s, 10) + engine::intchrcom(g, 10) + engine::intchrcom(r, 10) + engine::intchrcom(d, 11) +
         engine::intchrcom(t, 11);
}

bool waited_a_second() {
  for (const auto& d : support::delays())
    if (d.ms == 1000) return true;
  return false;
}

class ListingPrint : public ::testing::Test {
 protected:
  void SetUp() override { reset_all(); }
};

TEST_F(ListingPrint, YearlyPrintOfAThirtyFiveYearLoan) {
  put_loan(0, thirty_five_years());
  support::run_headless(listing::aprt, "P");
  const auto& bytes = platform::printer_recorded();
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.back(), 0x0C) << "a form feed ends the page";
  const std::vector<std::string> lines = lines_of(stream_text(bytes));
  ASSERT_EQ(lines.size(), 3u + 5u + 35u + 1u) << "3 empty lines, header, headings, 35 years, then the form feed";
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "　　　　借入先名:  公    庫   　返済方法: 元利均等   　返済期間: 35年");
  EXPECT_EQ(lines[4], "　　　　借入額　（月）  1,500万  　　年　利:   3.00%   3.00%   4.00%");
  EXPECT_EQ(lines[5], "　　　　　　　　（ボ）    500万");
  EXPECT_EQ(lines[6], "　　　年数　　　年間　　　　年間元金　　　年間利息　　　年末元金　　　支払利息");
  EXPECT_EQ(lines[7], "　　　　　　　　支払額　　　償還額　　　　支払額　　　　の残高　　　　累計額");
  EXPECT_EQ(lines[43], "\x0C");

  plan::ni = 0;
  for (int a = 1; a <= 35; ++a) {
    engine::y1cal(static_cast<std::int16_t>(a));
    const std::string& line = lines[7 + a];
    ASSERT_EQ(line.size(), 60u) << "year=" << a;
    char lead[16];
    std::snprintf(lead, sizeof lead, "    %4d", a);
    if (a < 35) {
      EXPECT_EQ(line, lead + figures(engine::si, engine::gi, engine::ri, engine::di, engine::tri)) << "year=" << a;
    } else {
      // The residual of the schedule is paid with the last year, whose balance is 0.
      EXPECT_EQ(line, lead + figures(engine::si + engine::di, engine::gi + engine::di, engine::ri, 0, engine::tri));
      EXPECT_EQ(line.substr(38, 11), "          0");
    }
  }
  // The kanji go out framed: "年" of "35年" is ESC K 47 2F ESC H.
  const std::vector<std::uint8_t> nen = {0x1B, 0x4B, 0x47, 0x2F, 0x1B, 0x48};
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), nen.begin(), nen.end()), bytes.end());
  EXPECT_EQ(platform::printer_jobs_recorded(), 1);
}

TEST_F(ListingPrint, OneYearLevelLoanRowAndASingleRate) {
  put_loan(0, one_year_level());
  support::run_headless(listing::aprt, "P");
  const std::vector<std::string> lines = lines_of(stream_text(platform::printer_recorded()));
  ASSERT_EQ(lines.size(), 3u + 5u + 1u + 1u);
  EXPECT_EQ(lines[4], "　　　　借入額　（月）    100万  　　年　利:  12.00%") << "only the first rate";
  EXPECT_EQ(lines[5], "　　　　　　　　（ボ）      0万");
  EXPECT_EQ(lines[8], "       1 1,066,180 1,000,000    66,180          0     66,180");
}

// Nothing but the columns parts the figures of a row: each keeps a blank before it.
TEST_F(ListingPrint, FiguresThatFillTheirColumnsStillStandApart) {
  struct Case {
    const char* name;
    double amount;  // 万, all of it repaid monthly over one year
    double rate;
    const char* row;
  };
  const Case cases[] = {
      {"1,000万 at 1 %", 1000, 1, "       1  10054245  10000000    54,245          0     54,245"},
      {"999,999万 at 1 %", 999999, 1, "       1 ********* *********  54249326          0 54,249,326"},
      {"1,000万 at 12 %", 1000, 12, "       1  10661851  10000000   661,851          0    661,851"},
  };
  for (const Case& c : cases) {
    reset_all();
    Loan l;
    l.nam = 8;
    l.rentl = c.amount;
    l.rentm = c.amount;
    l.kterm = 1;
    l.ritu[0] = c.rate;
    put_loan(0, l);
    support::run_headless(listing::aprt, "P");
    const std::vector<std::string> lines = lines_of(stream_text(platform::printer_recorded()));
    ASSERT_EQ(lines.size(), 3u + 5u + 1u + 1u) << c.name;
    EXPECT_EQ(lines[8], c.row) << c.name;
  }
}

// A hard copy leaves the printer at its own 1/6-inch lines: a listing printed after it in
// the same stream has the bytes and the page of a listing printed alone.
TEST_F(ListingPrint, AListingAfterAHardCopyReadsAsOnItsOwn) {
  put_loan(0, thirty_five_years());
  support::run_headless(listing::aprt, "P");
  const std::vector<std::uint8_t> alone = platform::printer_recorded();

  reset_all();
  put_loan(0, thirty_five_years());
  support::run_headless(listing::aprt, "HyP");
  const std::vector<std::uint8_t>& both = platform::printer_recorded();
  ASSERT_GT(both.size(), alone.size());
  const std::size_t copy_size = both.size() - alone.size();
  EXPECT_TRUE(std::equal(alone.begin(), alone.end(), both.begin() + static_cast<std::ptrdiff_t>(copy_size)))
      << "the listing's bytes are those of a listing alone";
  const std::vector<std::uint8_t> copy_end(both.begin() + static_cast<std::ptrdiff_t>(copy_size) - 3,
                                           both.begin() + static_cast<std::ptrdiff_t>(copy_size));
  EXPECT_EQ(copy_end, (std::vector<std::uint8_t>{0x1B, 0x32, 0x0C})) << "ESC 2, then the copy's form feed";

  for (const printer::Model model : {printer::Model::pins24, printer::Model::pins9}) {
    const char* name = model == printer::Model::pins24 ? "24 pins" : "9 pins";
    printer::RenderOptions options;
    options.model = model;
    const auto listing_alone = printer::render(alone, options);
    const auto after_copy = printer::render(both, options);
    ASSERT_EQ(listing_alone.size(), 1u) << name;
    ASSERT_EQ(after_copy.size(), 2u) << name << ": the copy's sheet, then the listing's";
    EXPECT_TRUE(after_copy[1].bits() == listing_alone[0].bits()) << name << ": the same dots, no line overprinted";
  }
}

TEST_F(ListingPrint, MonthlyPrintNumbersTheMonthsOfTheYearShown) {
  put_loan(0, thirty_five_years());
  plan::mysw = 0;
  plan::ns = 2;
  support::run_headless(listing::aprt, "P");
  const std::vector<std::uint8_t> first = platform::printer_recorded();
  const std::vector<std::string> lines = lines_of(stream_text(first));
  // 3 empty, header, an empty line, heading, 12 months, empty, 2 bonus, empty, total; no form feed.
  ASSERT_EQ(lines.size(), 3u + 3u + 1u + 1u + 12u + 1u + 2u + 1u + 1u + 1u);
  EXPECT_EQ(lines.back(), "") << "no form feed after a monthly print";
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7], "    月 　回数    月払返済     元　金      利　息　　　元本残高     利息累計");
  for (int k = 1; k <= 12; ++k) {
    char lead[16];
    std::snprintf(lead, sizeof lead, "    %2d %4d", k, 12 + k);
    EXPECT_EQ(lines[7 + k].substr(0, 11), lead) << "month=" << k;
    EXPECT_EQ(lines[7 + k].substr(11),
              figures(engine::asi[k], engine::agi[k], engine::ari[k], engine::adi[k], engine::atri[k]))
        << "month=" << k;
  }
  EXPECT_EQ(lines[20], "");
  EXPECT_EQ(lines[21].substr(0, 11), "     1    3");
  EXPECT_EQ(lines[22].substr(0, 11), "     2    4");
  EXPECT_EQ(lines[23], "");
  plan::ni = 0;
  engine::y1cal(2);
  EXPECT_EQ(lines[24], "    年償還額 " + figures(engine::si, engine::gi, engine::ri, engine::di, engine::tri));

  // A second print in the monthly unit follows on the same page.
  platform::printer_reset();
  platform::printer_use_memory();
  support::run_headless(listing::aprt, "PP");
  std::vector<std::uint8_t> twice = first;
  twice.insert(twice.end(), first.begin(), first.end());
  EXPECT_EQ(platform::printer_recorded(), twice);
}

TEST_F(ListingPrint, MonthlyPrintOfTheLastYearEndsAtZero) {
  put_loan(0, thirty_five_years());
  plan::mysw = 0;
  plan::ns = 35;
  support::run_headless(listing::aprt, "P");
  const std::vector<std::string> lines = lines_of(stream_text(platform::printer_recorded()));
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[8].substr(0, 11), "     1  409");
  const std::string total_lead = "    年償還額 ";
  EXPECT_EQ(lines[24].substr(0, total_lead.size()), total_lead);
  EXPECT_EQ(lines[24].substr(total_lead.size() + 30, 11), "          0") << lines[24];
  EXPECT_EQ(lines[19].substr(11 + 30, 11), "          0") << "month 12 settles the balance";
}

TEST_F(ListingPrint, PrinterNotReadyGetsNothing) {
  struct Case {
    const char* name;
    platform::MemoryPrinter printer;
  };
  const Case cases[] = {
      {"busy", {true, platform::kPrinterSelected}},
      {"off line", {true, platform::kPrinterNotBusy}},
      {"no sink", {false, platform::kPrinterReady}},
  };
  for (const Case& c : cases) {
    reset_all();
    platform::printer_use_memory(c.printer);
    put_loan(0, thirty_five_years());
    support::run_headless(listing::aprt, "P");
    EXPECT_TRUE(platform::printer_recorded().empty()) << "case=" << c.name;
    EXPECT_TRUE(waited_a_second()) << "case=" << c.name << ": the error message waits a second";
    // The status read is kept in PRN.
    EXPECT_EQ(listing::PRN & platform::kPrinterReady, c.printer.can_open ? c.printer.status : 0) << "case=" << c.name;
  }
}

TEST_F(ListingPrint, SlotNotInUsePrintsNothingAndSaysNothing) {
  put_loan(0, thirty_five_years());
  support::run_headless(listing::aprt, "2P");
  EXPECT_TRUE(platform::printer_recorded().empty());
  EXPECT_EQ(platform::printer_jobs_recorded(), 0);
  EXPECT_FALSE(waited_a_second()) << "no error message";
  EXPECT_EQ(plan::ni, 1);
}

// Through the program, as a script sees it in LOAN_LOG: a print command that ends
// without reading the listing (which fits in the pipe's buffer), and a PDF path
// that cannot be written, are failures said as such, never a silent success.
TEST(ListingPrintSinks, FailingSinksSayTheirMessage) {
  struct Case {
    const char* name;
    std::string printer;  // LOAN_PRINTER, with DIR for the run's directory
    const char* message;
    bool sent;  // whether "ﾌﾟﾘﾝﾄ出力中" is shown first
  };
  const Case cases[] = {
      {"command that never reads", "|sleep 0.2", "msg 4 ﾌﾟﾘﾝﾀerror", true},
      {"PDF path that is a directory", "pdf:DIR/x.pdf", "msg 4 ﾌﾟﾘﾝﾀnotready", false},
  };
  for (const Case& c : cases) {
    support::TempDir dir;
    std::filesystem::create_directory(dir / "x.pdf");
    std::string printer = c.printer;
    if (const auto at = printer.find("DIR"); at != std::string::npos) printer.replace(at, 3, dir.path().string());
    support::Command command;
    command.env["LOAN_PRINTER"] = printer;
    command.env["LOAN_LOG"] = (dir / "run.log").string();
    const auto run = support::run_loan("11410{Enter}10{Enter}5{Enter}1A5.5{Enter}.2P.E", dir.path(), command);
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    const std::string log = support::read_bytes(dir / "run.log");
    const auto message = log.find(std::string(c.message) + "\n");
    EXPECT_NE(message, std::string::npos) << c.name << ":\n" << log;
    const auto printing = log.find("msg 2 ﾌﾟﾘﾝﾄ出力中\n");
    EXPECT_EQ(printing != std::string::npos && printing < message, c.sent) << c.name << ":\n" << log;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "x.pdf")) << c.name;
  }
}

}  // namespace
