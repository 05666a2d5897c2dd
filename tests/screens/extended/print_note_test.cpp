// SPDX-License-Identifier: GPL-2.0-or-later
// The extended mode names the file a print wrote: the listing's P and the hard copy's H, to a PDF or a file.
#include <filesystem>
#include <string>

#include "extended_fixture.h"
#include "platform/encoding.h"
#include "platform/printer_port.h"
#include "printer/channel.h"
#include "screens/listing/listing.h"
#include "screens/main_loop.h"

namespace {

using calc_test::Loan;
using extended_test::cells;
using extended_test::Extended;

const Loan kLevel{.method = 1, .term = 35, .monthly = 2500, .bonus = 500, .len = {35}, .rate = {1.8}};

// The upper guide row's text that ends at the screen's right edge, as wide as want.
std::string upper_guide(const platform::Surface& s, const std::string& want) {
  const int n = platform::display_columns(want);
  return cells(s, 80 - n, 23, n);
}

TEST_F(Extended, AfterAPrintToAFileTheMenuNamesIt) {
  struct Case {
    const char* name;
    int extended;
    const char* sink;     // LOAN_PRINTER, "%d/" standing for the test's directory; "" the memory printer
    const char* written;  // the file named, in the test's directory; "" when nothing is named
    bool listing;         // the listing's P, else the main menu's hard copy
  };
  const Case cases[] = {
      {"hard copy, pdf:%n", 1, "pdf:%d/HC-%n.pdf", "HC-1.pdf", false},
      {"listing, pdf:%n", 1, "pdf:%d/LIST-%n.pdf", "LIST-1.pdf", true},
      {"listing, a fixed pdf", 1, "pdf:%d/out.pdf", "out.pdf", true},
      {"hard copy, a file", 1, "%d/printer.prn", "printer.prn", false},
      {"hard copy, a printer", 1, "", "", false},
      {"specified mode, pdf", 0, "pdf:%d/HC-%n.pdf", "", false},
  };
  for (const Case& c : cases) {
    SetUp();
    plan::extended = static_cast<std::int16_t>(c.extended);
    std::string sink = c.sink;
    if (const auto at = sink.find("%d"); at != std::string::npos) sink.replace(at, 2, dir_.path().string());
    if (!sink.empty()) platform::set_printer_sink(platform::make_printer_sink(sink));
    // A second print to numbered documents names the next number.
    std::string second = c.written;
    if (const auto at = second.find("-1."); at != std::string::npos) second.replace(at, 3, "-2.");
    loan(0, kLevel);
    if (c.listing) {
      support::run_headless(listing::aprt, "P{Shot once}P{Shot twice}{Down}{Shot down}1{Shot moved}");
    } else {
      support::run_headless(screens::menusel, "Hy{Shot once}Hy{Shot twice}{Down}{Shot down}Hn{Shot moved}");
    }
    const std::string dir = dir_.path().string() + "/";
    if (*c.written == '\0') {
      EXPECT_EQ(cells(shot("once"), 40, 23, 40), "") << c.name << ": nothing named";
      continue;
    }
    const std::string once = "出力先: " + dir + c.written;
    const std::string twice = "出力先: " + dir + second;
    EXPECT_TRUE(std::filesystem::exists(dir + c.written)) << c.name;
    EXPECT_EQ(upper_guide(shot("once"), once), once) << c.name;
    EXPECT_EQ(upper_guide(shot("twice"), twice), twice) << c.name;
    EXPECT_EQ(support::cell_colour(79, 23, shot("once")), 2) << c.name << ": in the guide colour";
    EXPECT_EQ(cells(shot("once"), 67, 24, 13), "ﾒﾆｭ選択?") << c.name << ": under the menu's own prompt";
    EXPECT_EQ(upper_guide(shot("down"), twice), twice) << c.name << ": it stays while the cursor moves";
    EXPECT_NE(upper_guide(shot("moved"), twice), twice) << c.name << ": the next command takes it away";
  }
}

TEST(WrittenFileNote, APathTooLongForTheScreenKeepsItsEnd) {
  const std::string dir = "/home/" + std::string(60, 'a') + "/";
  struct Case {
    std::string path, note;
  };
  const Case cases[] = {
      {"LOAN-1.pdf", "出力先: LOAN-1.pdf"},
      {"/tmp/ﾛｰﾝ/計画.pdf", "出力先: /tmp/ﾛｰﾝ/計画.pdf"},
      {dir + "LOAN-12.pdf", "出力先: ~" + std::string(59, 'a') + "/LOAN-12.pdf"},
      {dir + "計画表.pdf", "出力先: ~" + std::string(60, 'a') + "/計画表.pdf"},
  };
  for (const Case& c : cases) {
    const std::string note = printer::written_file_note(c.path);
    EXPECT_EQ(note, c.note) << c.path;
    EXPECT_LE(platform::display_columns(note), 80) << c.path;
  }
}

}  // namespace
