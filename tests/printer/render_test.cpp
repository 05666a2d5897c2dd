// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the printer-stream renderer: hard copies dot by dot, text at its rows and columns, bad streams.
#include "printer/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/encoding.h"
#include "platform/font.h"
#include "platform/printer_port.h"
#include "platform/surface.h"
#include "printer/channel.h"
#include "printer/screen_frame_test.h"
#include "screens/hardcopy/hardcopy.h"
#include "support/harness.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using printer::kDotsPerInch;
using printer::Page;

// Paper geometry in dots: half-inch margins, 10 cpi columns, kanji at a
// pitch of 0.15 inch, 1/6-inch lines.
constexpr int kMargin = kDotsPerInch / 2;
constexpr int kColumn = kDotsPerInch / 10;
constexpr int kKanji = kDotsPerInch * 15 / 100;
constexpr int kLine = kDotsPerInch / 6;

class Render : public ::testing::Test {
 protected:
  void SetUp() override {
    support::reset_platform();
    platform::printer_reset();
    hardcopy::reset();
    platform::printer_use_memory();
  }
  void TearDown() override {
    platform::printer_reset();
    support::reset_platform();
  }
};

// A screen of distinct colours: scattered pixels, a frame, text-like blocks
// and single rows, so that a lost row, pair or column shows.
void draw_known_screen() {
  platform::Surface& s = platform::surface();
  s.pixels.fill(0);
  std::mt19937 rng(1234);
  for (int i = 0; i < 4000; ++i) {
    s.set(static_cast<int>(rng() % 640), static_cast<int>(rng() % 480), static_cast<std::uint8_t>(1 + rng() % 15));
  }
  printer_test::draw_frame();
  for (int y = 200; y < 219; ++y)
    for (int x = 100; x < 300; x += 2) s.set(x, y, 15);
  for (int x = 320; x < 520; ++x) s.set(x, 301, 4);   // an odd row alone
  for (int x = 320; x < 520; ++x) s.set(x, 310, 14);  // an even row alone
}

TEST_F(Render, HardCopyPrintsEveryPairOfScreenRowsAsOneDotRow) {
  draw_known_screen();
  hardcopy::hcopy(30, 0, 0, 639, 479);
  ASSERT_TRUE(platform::printer_end());
  // Screen column x is the bit-image column x (1/120 inch) from the start
  // position, 30/60 inch in from the left margin. Screen rows 2d and 2d + 1
  // are dot row d, a pin row of the model; band k is fed 12 feed units below
  // band k - 1 (four pin rows on either head) and prints on its bottom four
  // pins, so dot row d stands four pin rows below the band's top.
  struct Case {
    const char* name;
    printer::Model model;
    int row_h;  // one pin row in dots
  };
  const Case cases[] = {
      {"24 pins: 1/60 inch", printer::Model::pins24, kDotsPerInch / 60},
      {"9 pins: 1/72 inch", printer::Model::pins9, kDotsPerInch / 72},
  };
  const platform::Surface& s = platform::surface();
  for (const Case& c : cases) {
    printer::RenderOptions options;
    options.model = c.model;
    const std::vector<Page> pages = printer::render(platform::printer_recorded(), options);
    ASSERT_EQ(pages.size(), 1u) << c.name;
    const Page& page = pages[0];
    const int left = kMargin + 30 * kDotsPerInch / 60;
    const int top = kMargin + 4 * c.row_h;
    const int col_w = kDotsPerInch / 120, row_h = c.row_h;
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(printer::kPageWidthDots) * printer::kPageHeightDots, 0);
    for (int d = 0; d < 240; ++d) {
      for (int x = 0; x < 640; ++x) {
        if (s.at(x, 2 * d) == 0 && s.at(x, 2 * d + 1) == 0) continue;
        for (int yy = 0; yy < row_h; ++yy)
          for (int xx = 0; xx < col_w; ++xx)
            expected[static_cast<std::size_t>(top + d * row_h + yy) * printer::kPageWidthDots + left + x * col_w + xx] =
                1;
      }
    }
    int missing = 0, extra = 0;
    std::string first;
    for (int y = 0; y < printer::kPageHeightDots; ++y) {
      for (int x = 0; x < printer::kPageWidthDots; ++x) {
        const bool want = expected[static_cast<std::size_t>(y) * printer::kPageWidthDots + x] != 0;
        const bool got = page.dot(x, y);
        if (want == got) continue;
        (want ? missing : extra) += 1;
        if (first.empty()) first = std::to_string(x) + "," + std::to_string(y);
      }
    }
    EXPECT_EQ(missing, 0) << c.name << ": first difference at dot " << first;
    EXPECT_EQ(extra, 0) << c.name << ": first difference at dot " << first;
  }
}

// The ink of a screen framed at its edges, copied on the 24-pin head: 640
// columns of 1/120 inch by 240 dot rows of 1/60 inch, 5.333 x 4 inches, the
// screen's own 4:3; on the 9-pin head it is squashed to 5.333 x 3.333.
TEST_F(Render, AHardCopyOnThe24PinHeadHasTheScreensShape) {
  platform::Surface& s = platform::surface();
  s.pixels.fill(0);
  printer_test::draw_frame();
  hardcopy::hcopy(30, 0, 0, 639, 479);
  ASSERT_TRUE(platform::printer_end());
  struct Case {
    const char* name;
    printer::Model model;
    int width, height;  // of the ink box, in dots
  };
  const Case cases[] = {
      {"24 pins (default)", printer::Model::pins24, 1920, 1440},
      {"9 pins", printer::Model::pins9, 1920, 1200},
  };
  for (const Case& c : cases) {
    printer::RenderOptions options;
    options.model = c.model;
    const std::vector<Page> pages = printer::render(platform::printer_recorded(), options);
    ASSERT_EQ(pages.size(), 1u) << c.name;
    int left = printer::kPageWidthDots, right = 0, top = printer::kPageHeightDots, bottom = 0;
    for (int y = 0; y < printer::kPageHeightDots; ++y) {
      for (int x = 0; x < printer::kPageWidthDots; ++x) {
        if (!pages[0].dot(x, y)) continue;
        left = std::min(left, x);
        right = std::max(right, x + 1);
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
      }
    }
    EXPECT_EQ(left, kMargin + kDotsPerInch / 2) << c.name;
    EXPECT_EQ(right - left, c.width) << c.name;
    EXPECT_EQ(bottom - top, c.height) << c.name;
    // Every band joins the next: each side of the frame is one unbroken line of ink.
    int gaps = 0;
    for (int y = top; y < bottom; ++y) gaps += !pages[0].dot(left, y) || !pages[0].dot(right - 1, y);
    EXPECT_EQ(gaps, 0) << c.name << ": dot rows where a side of the frame is broken";
  }
  const Case& screen = cases[0];
  EXPECT_EQ(screen.width * 3, screen.height * 4) << "the screen's 4:3";
  EXPECT_EQ(printer::render(platform::printer_recorded())[0].bits(),
            printer::render(platform::printer_recorded(), {.model = printer::Model::pins24})[0].bits())
      << "24 pins is the default";
}

// The width a character takes on the line: a column of 10 cpi, or a kanji's
// 0.15 inch, one and a half columns.
int pitch(char32_t cp) { return platform::char_columns(cp) == 2 ? kKanji : kColumn; }

// Reads back the character printed at dot x (counted from the left margin) of
// a row whose top is `top` dots down the sheet: the screen font's glyph, 4 x 3 dots a pixel in a 36-dot column or,
// for a kanji, 3 x 3 dots a pixel in its 54-dot cell, centred across, the
// cell's top on the line. Every dot of the cell, and of a pixel row above and
// below it, must be as the glyph has it.
bool printed_at_top(const Page& page, int top, int x, char32_t cp) {
  const platform::font::Glyph g = platform::font::glyph(cp);
  if (g.bits == nullptr) return false;
  const bool wide = platform::char_columns(cp) == 2;
  const int cell_w = wide ? kKanji : kColumn;
  const int sx = wide ? 3 : 4, sy = 3;
  const int cell_x = kMargin + x;
  const int left = cell_x + (cell_w - g.width * sx) / 2;
  for (int py = top - sy; py < top + (16 + 1) * sy; ++py) {
    for (int px = cell_x; px < cell_x + cell_w; ++px) {
      const int gx = px - left, gy = py - top;
      const bool ink = gx >= 0 && gx < g.width * sx && gy >= 0 && gy < 16 * sy && g.ink(gx / sx, gy / sy);
      if (page.dot(px, py) != ink) return false;
    }
  }
  return true;
}

// The same on text row `row` of 1/6-inch lines.
bool printed_at(const Page& page, int row, int x, char32_t cp) {
  return printed_at_top(page, kMargin + row * kLine, x, cp);
}

// The lines go through the kanji channel as the listings send them, each
// ended by CR LF, and a form feed ends the page.
std::vector<Page> print_lines(const std::vector<std::string>& lines) {
  support::run_headless(
      [&] {
        for (const auto& l : lines) {
          printer::pr_text(l);
          printer::pr_text("\r\n");
        }
        printer::pr_text("\x0c");
      },
      "");
  EXPECT_TRUE(platform::printer_end());
  return printer::render(platform::printer_recorded());
}

// The top of the yearly listing of a one-year level loan of 100万 at 12 %:
// three empty lines, the loan header, the two heading lines, the row of year 1.
const std::vector<std::string> kYearlyListing = {
    "",
    "",
    "",
    "　　　　借入先名:  都市銀行   　返済方法: 元利均等   　返済期間:  1年",
    "　　　　借入額　（月）    100万  　　年　利:  12.00%",
    "　　　　　　　　（ボ）      0万",
    "　　　年数　　　年間　　　　年間元金　　　年間利息　　　年末元金　　　支払利息",
    "　　　　　　　　支払額　　　償還額　　　　支払額　　　　の残高　　　　累計額",
    "       1 1,066,180 1,000,000    66,180          0     66,180",
};
constexpr int kHeadingRow = 6, kFigureRow = 8;

// Left and right edges (dots from the margin, right exclusive) of the inked
// runs of a text row; ink less than a column apart is one run, so a run is a
// word or a figure.
std::vector<std::pair<int, int>> ink_runs(const Page& page, int row) {
  std::vector<std::pair<int, int>> runs;
  const int top = kMargin + row * kLine;
  for (int x = 0; x < printer::kPageWidthDots; ++x) {
    bool inked = false;
    for (int y = top; y < top + kLine && !inked; ++y) inked = page.dot(x, y);
    if (!inked) continue;
    const int at = x - kMargin;
    if (runs.empty() || at - runs.back().second >= kColumn) {
      runs.push_back({at, at + 1});
    } else {
      runs.back().second = at + 1;
    }
  }
  return runs;
}

TEST_F(Render, TextStandsAtItsRowsAndDots) {
  std::vector<std::string> lines = kYearlyListing;
  lines.push_back("ﾌﾟﾘﾝﾀ ok 年");
  const std::vector<Page> pages = print_lines(lines);
  ASSERT_EQ(pages.size(), 1u) << "the form feed ends the only page";
  int checked = 0;
  for (std::size_t row = 0; row < lines.size(); ++row) {
    int x = 0;
    for (char32_t cp : platform::Utf8Chars(lines[row])) {
      if (cp != U' ' && cp != U'　') {
        EXPECT_TRUE(printed_at(pages[0], static_cast<int>(row), x, cp))
            << "row " << row << " dot " << x << " U+" << std::hex << static_cast<int>(cp);
        ++checked;
      }
      x += pitch(cp);
    }
  }
  EXPECT_GE(checked, 120);
  // A few places worked out by hand: a kanji takes 54 dots, a column 36, so
  // single-byte text after an odd number of kanji starts half a column off.
  struct Case {
    int row, x;
    char32_t cp;
  };
  const Case cases[] = {
      {3, 4 * 54, U'借'},           // after four wide blanks
      {3, 8 * 54, U':'},            // after 借入先名
      {3, 8 * 54 + 3 * 36, U'都'},  // after ":" and two blanks
      {3, 13 * 54 + 6 * 36, U'返'},
      {5, 9 * 54, U'ボ'},
      {6, 3 * 54, U'年'},
      {6, 38 * 54, U'息'},  // the 39th kanji: the heading ends 2106 dots in
      {8, 7 * 36, U'1'},
      {8, 59 * 36, U'0'},
      {9, 5 * 36 + 4 * 36, U'年'},  // ﾌﾟﾘﾝﾀ is five half-width bytes
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(printed_at(pages[0], c.row, c.x, c.cp)) << "row " << c.row << " dot " << c.x;
  }
}

TEST_F(Render, YearlyHeadingsStandOverTheirFiguresInsideTheMargin) {
  const std::vector<Page> pages = print_lines(kYearlyListing);
  ASSERT_EQ(pages.size(), 1u);
  const Page& page = pages[0];
  // The fields of a year row: "    %4d", then figures 10, 10, 10, 11 and 11
  // columns wide, each right-aligned: its last digit in the field's last column.
  const int field_end[] = {8, 18, 28, 38, 49, 60};
  const std::vector<std::pair<int, int>> figures = ink_runs(page, kFigureRow);
  ASSERT_EQ(figures.size(), 6u);
  for (int f = 0; f < 6; ++f) {
    const int last_col = field_end[f] - 1;
    EXPECT_TRUE(printed_at(page, kFigureRow, last_col * kColumn, f == 0 ? U'1' : U'0'))
        << "figure " << f << " ends in column " << last_col;
    EXPECT_GT(figures[f].second, last_col * kColumn) << "figure " << f;
    EXPECT_LE(figures[f].second, field_end[f] * kColumn) << "figure " << f;
  }
  // Every word of the two heading lines stands wholly over the field of its
  // figure: "年数" over the year, "支払利息" and "累計額" over the interest paid
  // to date. The first heading line has a word for each field, the second
  // for each figure.
  struct Case {
    int row;
    std::size_t first_field;
  };
  for (const Case& c : {Case{kHeadingRow, 0}, Case{kHeadingRow + 1, 1}}) {
    const std::vector<std::pair<int, int>> words = ink_runs(page, c.row);
    ASSERT_EQ(words.size(), 6 - c.first_field) << "row " << c.row;
    for (std::size_t w = 0; w < words.size(); ++w) {
      const std::size_t f = c.first_field + w;
      const int field_left = f == 0 ? 0 : field_end[f - 1] * kColumn;
      EXPECT_GE(words[w].first, field_left) << "row " << c.row << " word " << w;
      EXPECT_LE(words[w].second, field_end[f] * kColumn) << "row " << c.row << " word " << w;
    }
  }
  // Nothing is printed past the right margin, 7 inches from the left one.
  const int printable = printer::kPageWidthDots - 2 * kMargin;
  for (int row = 0; row < static_cast<int>(kYearlyListing.size()); ++row) {
    const auto runs = ink_runs(page, row);
    if (!runs.empty()) {
      EXPECT_LE(runs.back().second, printable) << "row " << row;
    }
  }
}

TEST_F(Render, PagesBreakAtTheBottomMarginAndOnFormFeed) {
  struct Case {
    const char* name;
    std::string stream;
    std::size_t pages;
  };
  std::string sixty, sixty_one;
  for (int i = 0; i < 60; ++i) sixty += "X\r\n";
  sixty_one = sixty + "Y";
  const Case cases[] = {
      {"empty stream: one blank sheet", "", 1},
      {"sixty lines fill one sheet", sixty, 1},
      {"the 61st line goes on the next", sixty_one, 2},
      {"form feed ejects",
       "A\x0c"
       "B",
       2},
      {"trailing form feed adds no sheet", "A\x0c", 1},
      {"two form feeds: a blank sheet between",
       "A\x0c\x0c"
       "B",
       3},
      {"fed past the bottom by ESC J",
       "A\x1bJ\xff\x1bJ\xff\x1bJ\xff\x1bJ\xff\x1bJ\xff\x1bJ\xff\x1bJ\xff\x1bJ\xff\x1bJ\xff"
       "B",
       2},
  };
  for (const Case& c : cases) {
    const auto pages = printer::render(Bytes(c.stream.begin(), c.stream.end()));
    EXPECT_EQ(pages.size(), c.pages) << "case=" << c.name;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.stream.data());
    EXPECT_EQ(printer::count_pages(bytes, c.stream.size(), 100), static_cast<int>(c.pages))
        << "case=" << c.name << ": counted without drawing";
    EXPECT_EQ(printer::count_pages(bytes, c.stream.size(), 1), std::min<int>(static_cast<int>(c.pages), 2))
        << "case=" << c.name << ": counting stops past the limit";
  }
  // Line 60 (the 61st) starts the second sheet at its top margin.
  const auto pages = printer::render(Bytes(sixty_one.begin(), sixty_one.end()));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(printed_at(pages[0], 59, 0, U'X'));
  EXPECT_TRUE(printed_at(pages[1], 0, 0, U'Y'));
}

TEST_F(Render, PositionsAndLineSpacingMoveThePrintHead) {
  // ESC $ 60 = one inch in; ESC 3 n = 1/3 inch lines: 60/180 inch on the
  // 24-pin head, 72/216 on the 9-pin one.
  struct Case {
    const char* name;
    printer::Model model;
    std::uint8_t third;
  };
  for (const Case& c : {Case{"24 pins", printer::Model::pins24, 60}, Case{"9 pins", printer::Model::pins9, 72}}) {
    const Bytes stream = {'A', 0x1B, '$', 60, 0, 'B', 0x1B, '3', c.third, '\r', '\n', 'C', '\r', '\n', 'D'};
    printer::RenderOptions options;
    options.model = c.model;
    const auto pages = printer::render(stream, options);
    ASSERT_EQ(pages.size(), 1u) << c.name;
    EXPECT_TRUE(printed_at(pages[0], 0, 0, U'A')) << c.name;
    EXPECT_TRUE(printed_at(pages[0], 0, 10 * kColumn, U'B')) << c.name;  // one inch in
    EXPECT_TRUE(printed_at(pages[0], 2, 0, U'C')) << c.name;             // 1/3 inch = two lines of 1/6
    EXPECT_TRUE(printed_at(pages[0], 4, 0, U'D')) << c.name;
  }
}

// A listing printed after a hard copy in one raw stream has the printer's own
// 1/6-inch lines again: the copy ends with ESC 2, so its lines never overprint.
TEST_F(Render, AListingAfterAHardCopyHasItsOwnLineSpacing) {
  support::run_headless(
      [] {
        hardcopy::hcopy(30, 0, 0, 639, 7);
        printer::pr_text("A\r\n  B\r\n");
      },
      "");
  ASSERT_TRUE(platform::printer_end());
  for (const printer::Model model : {printer::Model::pins24, printer::Model::pins9}) {
    const char* name = model == printer::Model::pins24 ? "24 pins" : "9 pins";
    printer::RenderOptions options;
    options.model = model;
    const auto pages = printer::render(platform::printer_recorded(), options);
    ASSERT_EQ(pages.size(), 2u) << name << ": the copy's form feed ends its sheet";
    EXPECT_TRUE(printed_at_top(pages[1], kMargin, 0, U'A')) << name;
    EXPECT_TRUE(printed_at_top(pages[1], kMargin + kLine, 2 * kColumn, U'B')) << name;
  }
}

// ESC 2 sets 1/6-inch lines on either head, whatever ESC 3 set before.
TEST_F(Render, EscTwoPutsBackTheDefaultLineSpacing) {
  for (const printer::Model model : {printer::Model::pins24, printer::Model::pins9}) {
    const Bytes stream = {'A', 0x1B, '3', 12, '\r', '\n', ' ', ' ', 'B', 0x1B, '2', '\r', '\n', 'C', '\r', '\n', 'D'};
    printer::RenderOptions options;
    options.model = model;
    const auto pages = printer::render(stream, options);
    const char* name = model == printer::Model::pins24 ? "24 pins" : "9 pins";
    ASSERT_EQ(pages.size(), 1u) << name;
    const int short_line = model == printer::Model::pins24 ? 24 : 20;  // 12/180 and 12/216 inch in dots
    EXPECT_TRUE(printed_at_top(pages[0], kMargin, 0, U'A')) << name;
    EXPECT_TRUE(printed_at_top(pages[0], kMargin + short_line, 2 * kColumn, U'B')) << name;  // apart across
    EXPECT_TRUE(printed_at_top(pages[0], kMargin + short_line + kLine, 0, U'C')) << name;
    EXPECT_TRUE(printed_at_top(pages[0], kMargin + short_line + 2 * kLine, 0, U'D')) << name;
  }
}

TEST_F(Render, UnknownAndTruncatedCommandsRenderWithoutHarm) {
  // Known text around unknown commands, controls, bytes outside any code and
  // bit images of other densities, whose data must be passed over.
  const Bytes rich = {'A',  0x1B, '@',  0x07, 0x80, 0xFF, 'B',  0x1B, '*', 0x21, 2,    0,    1,    2,    3,
                      4,    5,    6,    'C',  0x1B, '*',  0x00, 1,    0,   0xFF, 'D',  0x1B, 'K',  0x47, 0x2F,
                      0x00, 0x00, 0x7F, 0x7F, 0x1B, 'H',  'E',  0x1B, 'y', 'F',  0x1B, '*',  0x01, 2,    0,
                      0xFF, 0x81, '\r', '\n', 0x1B, 'J',  36,   0x1B, '3', 0x1B, '$',  0xFF, 0xFF, 'G',  0x0C};
  const auto pages = printer::render(rich);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(printed_at(pages[0], 0, 0, U'A'));
  EXPECT_TRUE(printed_at(pages[0], 0, 1 * kColumn, U'B'));
  EXPECT_TRUE(printed_at(pages[0], 0, 2 * kColumn, U'C'));
  EXPECT_TRUE(printed_at(pages[0], 0, 3 * kColumn, U'D'));
  EXPECT_TRUE(printed_at(pages[0], 0, 4 * kColumn, U'年'));
  EXPECT_TRUE(printed_at(pages[0], 0, 4 * kColumn + 3 * kKanji, U'E'))
      << "年, a blank for code 0 and one for 7F7F, a kanji's pitch each";
  EXPECT_TRUE(printed_at(pages[0], 0, 5 * kColumn + 3 * kKanji, U'F'));
  // Every cut of the stream renders.
  for (std::size_t n = 0; n <= rich.size(); ++n) {
    const auto cut = printer::render(rich.data(), n);
    EXPECT_GE(cut.size(), 1u) << "cut at " << n;
  }
  // And so does noise.
  std::mt19937 rng(99);
  for (int round = 0; round < 50; ++round) {
    Bytes noise(4096);
    for (auto& b : noise) b = static_cast<std::uint8_t>(rng() % 4 == 0 ? 0x1B : rng());
    EXPECT_GE(printer::render(noise).size(), 1u);
  }
}

// The print position stops at the right edge: a line of any length, or
// cells of any width, never wrap round onto the sheet again; what stands past
// the edge is dropped and the next line prints as usual.
TEST_F(Render, TheLinePastTheRightEdgeIsDroppedHoweverLong) {
  auto page_of = [](const Bytes& stream, const printer::RenderOptions& options = {}) {
    const auto pages = printer::render(stream, options);
    return pages.empty() ? Bytes{} : pages[0].bits();
  };
  // 64 MiB of text without a line end, then the next line.
  Bytes huge(std::size_t{64} << 20, 'A');
  for (const std::uint8_t b : {'\r', '\n', 'B'}) huge.push_back(b);
  Bytes short_line(100, 'A');
  for (const std::uint8_t b : {'\r', '\n', 'B'}) short_line.push_back(b);
  EXPECT_EQ(page_of(huge), page_of(short_line));
  huge = {};

  // Kanji cells wider than half the position's range, each glyph centred far
  // past the edge: however many follow, none wraps round onto the sheet.
  printer::RenderOptions wide;
  wide.kanji_width_dots = 1'717'987'060;
  const Bytes kanji = {0x1B, 'K', 0x47, 0x2F, 0x47, 0x2F, 0x47, 0x2F, 0x47, 0x2F, 0x1B, 'H'};  // 年年年年
  const auto wide_pages = printer::render(kanji, wide);
  ASSERT_EQ(wide_pages.size(), 1u);
  EXPECT_TRUE(wide_pages[0].blank());
  // A bit image of 65535 columns (3 dots each) runs off the edge too.
  Bytes image = {0x1B, '*', 0x01, 0xFF, 0xFF};
  image.insert(image.end(), 65535, 0xFF);
  for (const std::uint8_t b : {'\r', '\n', 'B'}) image.push_back(b);
  const auto pages = printer::render(image);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(printed_at(pages[0], 1, 0, U'B'));
}

// Page by page: the sink gets the same pages as the whole rendering, one at a
// time as each is finished; a sink that fails stops the stream; a command cut
// short is reported.
TEST_F(Render, PagesGoToTheSinkAsTheyAreFinished) {
  using namespace std::string_literals;
  const std::string text =
      "First\r\n\x0cSecond\r\n\x0c\x0c"
      "Fourth"s;
  const Bytes stream(text.begin(), text.end());
  const std::vector<Page> whole = printer::render(stream);
  ASSERT_EQ(whole.size(), 4u);
  std::vector<Page> seen;
  const printer::RenderResult all = printer::render(stream.data(), stream.size(), [&](const Page& page) {
    seen.push_back(page);
    return true;
  });
  EXPECT_EQ(all.pages, 4);
  EXPECT_FALSE(all.cut_short);
  EXPECT_FALSE(all.stopped);
  ASSERT_EQ(seen.size(), 4u);
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].bits(), whole[i].bits()) << "page " << i;
  EXPECT_TRUE(seen[2].blank());

  int calls = 0;
  const printer::RenderResult stopped =
      printer::render(stream.data(), stream.size(), [&](const Page&) { return ++calls < 2; });
  EXPECT_EQ(calls, 2) << "nothing more after the sink failed";
  EXPECT_TRUE(stopped.stopped);

  for (const std::string& cut : {"Text\x1b"s,
                                 "Text\x1b"
                                 "3"s,
                                 "Text\x1bJ"s, "Text\x1b$\x01"s, "Text\x1b*\x01\x05\x00\xff"s}) {
    const Bytes b(cut.begin(), cut.end());
    int pages = 0;
    const printer::RenderResult r = printer::render(b.data(), b.size(), [&](const Page& page) {
      EXPECT_FALSE(page.blank()) << "what came before the cut is printed";
      ++pages;
      return true;
    });
    EXPECT_TRUE(r.cut_short) << cut.size();
    EXPECT_EQ(pages, 1);
  }
}

}  // namespace
