// SPDX-License-Identifier: GPL-2.0-or-later
// Field input: the digit field, real numbers and text lines typed at the foot of the menu column.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "display/view.h"
#include "plan/plan.h"
#include "platform/graphics.h"
#include "support/harness.h"
#include "ui/field.h"
#include "ui/menu.h"

namespace {

class FieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::reset_platform();
    display::reset();
    display::screen();
    ui::reset();
    plan::reset();
    plan::linit();
    plan::ni = 1;  // the second column of the lender table: cells from column 24
  }

  // The loan-amount field of slot 1, row 6.
  static ui::DigitField amount_field() {
    ui::DigitField f;
    f.upper = "融資額";
    f.lower = "金額? ";
    f.col = 24;
    f.row = 6;
    f.maximum = 6;
    f.form = ui::DigitForm::amount;
    f.acceptable = [](double v) { return v > 0; };
    return f;
  }

  static ui::DigitField term_field() {
    ui::DigitField f;
    f.upper = "返済期間";
    f.lower = "年数? ";
    f.col = 24;
    f.row = 9;
    f.maximum = 3;
    f.form = ui::DigitForm::term;
    f.acceptable = [](double v) { return v >= 1 && v <= 35; };
    f.zero_when_refused = true;
    return f;
  }

  static std::string cells(int col, int row, int cols) { return support::screen_cells(col, row, cols, 1); }

  // Colour of the field cursor's line under row `row` of slot 1.
  static int cursor_colour(int row) { return support::colour_at(80 * 1 + 130, 19 * (row + 1) - 2); }
};

struct AmountCase {
  const char* keys;
  double start;
  double value;      // the plan field afterwards
  bool accepted;     // false: backed out with "."
  const char* cell;  // the value's cell (10 columns)
};

TEST_F(FieldTest, AmountFieldTypesInPlace) {
  const AmountCase cases[] = {
      {"5{Enter}", 1234, 5, true, "       5万"},
      {"56{Enter}", 1234, 56, true, "      56万"},
      {"{Enter}", 1234, 1234, true, "   1,234万"},   // Enter at once keeps the value
      {"123456", 1234, 123456, true, " 123,456万"},  // the sixth digit ends the field
      {"12.", 1234, 12, false, "      12万"},        // "." keeps what was typed
      {"56{BS}{Enter}", 1234, 5, true, "       5万"},
      {"56D{Enter}", 1234, 5, true, "       5万"},
      {"5D7{Enter}", 1234, 7, true, "       7万"},         // back to no digit: the next one replaces
      {"5x{Left}d{Enter}", 1234, 0, false, "       0万"},  // x, d ignored; 0 refused: waits again
      {"0{Enter}3{Enter}", 1234, 3, true, "       3万"},   // 0 is refused, the field starts again
  };
  for (const AmountCase& c : cases) {
    SetUp();
    double value = c.start;
    bool accepted = false;
    const auto status = support::run_headless([&] { accepted = ui::digit_field(value, amount_field()); }, c.keys);
    const bool ran_out = status.has_value();
    EXPECT_EQ(value, c.value) << "case=" << c.keys;
    if (!ran_out) {
      EXPECT_EQ(accepted, c.accepted) << "case=" << c.keys;
      EXPECT_EQ(plan::cancel, c.accepted ? 0 : 1) << "case=" << c.keys;
    }
    EXPECT_EQ(cells(24, 6, 10), c.cell) << "case=" << c.keys;
  }
}

// A deletion before any digit of this visit changes nothing: the count never goes
// below zero, so the field never takes more than six digits.
TEST_F(FieldTest, DeletionWithNoDigitTypedDoesNothing) {
  struct Case {
    const char* keys;
    double value;
    const char* left;  // keys still queued when the field ended
  };
  const Case cases[] = {
      {"D{Enter}", 123456, ""},
      {"{BS}{BS}{Enter}", 123456, ""},
      {"DD1234567", 123456, "7"},  // six digits end the field; the seventh stays queued
  };
  for (const Case& c : cases) {
    SetUp();
    double value = 123456;
    std::string rest;
    support::run_headless(
        [&] {
          ui::digit_field(value, amount_field());
          for (std::int16_t k; (k = ui::inkey()) != 0;) rest += static_cast<char>(k);
        },
        c.keys);
    EXPECT_EQ(value, c.value) << "case=" << c.keys;
    EXPECT_EQ(rest, c.left) << "case=" << c.keys;
    EXPECT_EQ(cells(24, 6, 10), " 123,456万") << "case=" << c.keys;
  }
}

TEST_F(FieldTest, FieldShowsCursorAndGuideWhileWaiting) {
  double value = 1234;
  const auto status = support::run_headless([&] { ui::digit_field(value, amount_field()); }, "7");
  ASSERT_EQ(status, 3) << "the field waits for more digits";
  EXPECT_EQ(cursor_colour(6), 14) << "field cursor under the cell";
  EXPECT_EQ(support::colour_at(80 * 1 + 122, 19 * 7 - 2), 0) << "cursor starts at x 80 ni + 123";
  EXPECT_EQ(support::colour_at(80 * 1 + 123, 19 * 7 - 2), 14);
  EXPECT_EQ(support::colour_at(80 * 1 + 195, 19 * 7 - 2), 14);
  EXPECT_EQ(support::colour_at(80 * 1 + 196, 19 * 7 - 2), 0);
  EXPECT_EQ(cells(67, 23, 6), "融資額");
  EXPECT_EQ(cells(67, 24, 6), "金額? ");
  EXPECT_EQ(support::cell_colour(67, 24), 2);
  EXPECT_EQ(cells(24, 6, 10), "       7万");
  EXPECT_EQ(support::cell_colour(31, 6), 15);
}

TEST_F(FieldTest, CursorIsRemovedWhenTheFieldEnds) {
  for (const char* keys : {"{Enter}", "."}) {
    SetUp();
    double value = 1234;
    support::run_headless([&] { ui::digit_field(value, amount_field()); }, keys);
    EXPECT_EQ(cursor_colour(6), 0) << "keys=" << keys;
  }
}

TEST_F(FieldTest, TermOutOfRangeStartsAgainFromZero) {
  struct Case {
    const char* keys;
    std::int16_t term;
    bool waiting;  // the field still waits when the keys run out
    const char* cell;
  };
  const Case cases[] = {
      {"40{Enter}", 0, true, "       0年"},
      {"40{Enter}25{Enter}", 25, false, "      25年"},
      {"123", 0, true, "       0年"},  // three digits end the field, 123 is refused
      {"35{Enter}", 35, false, "      35年"},
      {"{Enter}", 20, false, "      20年"},
      {"0{Enter}1{Enter}", 1, false, "       1年"},
  };
  for (const Case& c : cases) {
    SetUp();
    std::int16_t term = 20;
    const auto status = support::run_headless([&] { ui::digit_field(term, term_field()); }, c.keys);
    EXPECT_EQ(status.has_value(), c.waiting) << "case=" << c.keys;
    EXPECT_EQ(term, c.term) << "case=" << c.keys;
    EXPECT_EQ(cells(24, 9, 10), c.cell) << "case=" << c.keys;
  }
}

TEST_F(FieldTest, RealLineValues) {
  struct Case {
    const char* line;
    double value;
  };
  const Case cases[] = {
      {"4.125", 4.125},
      {".5", 0.5},
      {"5-", -5},       // a minus sign anywhere makes it negative
      {"1.2.3", 1.23},  // a second point is ignored
      {"abc", 0},       // no digit at all
      {"0", 0},
      {"4%", 4},
      {"12345678901", 123456789},  // nine significant digits; the rest ignored
      {"0.00012345678999", 0.000123456789},
      {"000000000042", 42},  // leading zeros are not significant
  };
  for (const Case& c : cases) {
    double v = 99;
    EXPECT_TRUE(ui::parse_real(c.line, &v)) << "case=" << c.line;
    EXPECT_DOUBLE_EQ(v, c.value) << "case=" << c.line;
  }
  double v = 4.5;
  EXPECT_FALSE(ui::parse_real("", &v));
  EXPECT_EQ(v, 4.5);
}

TEST_F(FieldTest, GetrealReadsALineAtTheGuideFoot) {
  struct Case {
    const char* keys;
    double value;
  };
  const Case cases[] = {
      {"4.125{Enter}", 4.125},
      {"{Enter}", 4.5},  // empty: unchanged
      {"0{Enter}", 0},
      {"7{BS}3.1{Enter}", 3.1},
  };
  for (const Case& c : cases) {
    SetUp();
    double v = 4.5;
    support::run_headless([&] { ui::getreal(&v); }, c.keys);
    EXPECT_DOUBLE_EQ(v, c.value) << "case=" << c.keys;
  }
  SetUp();
  double v = 0;
  const auto status = support::run_headless([&] { ui::getreal(&v); }, "4.1");
  ASSERT_EQ(status, 3);
  EXPECT_EQ(cells(67, 24, 9), "入力: 4.1");
}

TEST_F(FieldTest, GetrealErasesRowsTwentyAndTwentyOneOfTheMenuColumn) {
  double v = 0;
  support::run_headless(
      [&] {
        platform::gfx::set_color(15);
        for (int y = 370; y < 430; ++y) platform::gfx::line(531, y, 639, y);
        ui::getreal(&v);
      },
      "1{Enter}");
  EXPECT_EQ(support::colour_at(536, 380), 0);
  EXPECT_EQ(support::colour_at(639, 418), 0);
  EXPECT_EQ(support::colour_at(535, 400), 15) << "left of x 536 stays";
  EXPECT_EQ(support::colour_at(600, 379), 15) << "above y 380 stays";
  EXPECT_EQ(support::colour_at(600, 419), 15) << "below y 418 stays";
}

TEST_F(FieldTest, GetrealLineIsCappedSoNothingOverflows) {
  double v = 0;
  support::run_headless([&] { ui::getreal(&v); }, "12345678901234567890123{Enter}");
  // The line holds 19 columns, of which nine significant digits count; the
  // seven cells after the prompt show its end and the cursor.
  EXPECT_EQ(v, 123456789);
  EXPECT_EQ(cells(67, 24, 13), "入力: 456789 ");
}

TEST_F(FieldTest, InputCharShowsPromptAndTakesTheLine) {
  struct Case {
    const char* keys;
    std::size_t size;
    const char* line;
  };
  const Case cases[] = {
      {"PLAN1{Enter}", 20, "PLAN1"}, {"{Enter}", 20, ""},
      {"ABCDEFG{Enter}", 5, "ABCD"},  // a buffer of 5 holds 4 columns
      {"山田{Enter}", 20, "山田"},    // what an input method sends
      {"山田{Enter}", 4, "山"},       // 3 columns: the second kanji does not fit
      {"ｹｲｶｸ{Enter}", 4, "ｹｲｶ"},      // half-width katakana take one column each
  };
  for (const Case& c : cases) {
    SetUp();
    std::string line = "old";
    support::run_headless([&] { ui::input_char("ﾌｧｲﾙ名=", line, c.size); }, c.keys);
    EXPECT_EQ(line, c.line) << "case=" << c.keys << " size=" << c.size;
    EXPECT_EQ(cells(67, 19, 7), "ﾌｧｲﾙ名=") << "case=" << c.keys;
    EXPECT_EQ(support::cell_colour(67, 19), 14) << "case=" << c.keys;
  }
}

}  // namespace
