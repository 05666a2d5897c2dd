// SPDX-License-Identifier: GPL-2.0-or-later
// The plan file: the bytes written, free-form reading, short and broken files.
#include "plan/plan_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plan/plan.h"
#include "plan/plan_check.h"
#include "support/plan_fixture.h"

namespace {

using calc_test::CalcTest;
using calc_test::Loan;
using calc_test::put;

const char kEmptySlot[] =
    "0 0 0.000000 0.000000 0.000000 0\r\n"
    "0 0 0 0 0\r\n"
    "0.000000 0.000000 0.000000\r\n";

std::string empty_slots(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += kEmptySlot;
  return s;
}

void fill_two_slots() {
  put(0, Loan{.method = 1,
              .step = 2,
              .term = 35,
              .monthly = 2000,
              .bonus = 500,
              .len = {5, 5, 25},
              .rate = {2.5, 2.5, 4.125},
              .category = 1});
  plan::iexist[0] = 1;
  put(3, Loan{.method = 3, .term = 20, .monthly = 1234.5, .bonus = -34.5, .len = {20}, .rate = {5.5}, .category = 8});
  plan::iexist[3] = 1;
}

TEST_F(CalcTest, WritesFifteenLinesWithCrLf) {
  fill_two_slots();
  const std::string want = std::string(
                               "1 1 2500.000000 2000.000000 500.000000 35\r\n"
                               "1 2 5 5 25\r\n"
                               "2.500000 2.500000 4.125000\r\n") +
                           empty_slots(2) +
                           "1 8 1200.000000 1234.500000 -34.500000 20\r\n"
                           "3 1 20 0 0\r\n"
                           "5.500000 0.000000 0.000000\r\n" +
                           empty_slots(1);
  EXPECT_EQ(plan::write_plan(), want);
}

TEST_F(CalcTest, EmptyPlanIsWrittenAsZeros) { EXPECT_EQ(plan::write_plan(), empty_slots(5)); }

TEST_F(CalcTest, APlanIsChangedWhileItDiffersFromTheOneLastKept) {
  plan::linit();
  EXPECT_FALSE(plan::plan_changed()) << "a fresh plan";
  plan::rentl[2] = 1500;
  EXPECT_TRUE(plan::plan_changed()) << "a field written";
  plan::rentl[2] = 0;
  EXPECT_FALSE(plan::plan_changed()) << "the same value again";
  fill_two_slots();
  EXPECT_TRUE(plan::plan_changed());
  plan::keep_plan();
  EXPECT_FALSE(plan::plan_changed()) << "kept (loaded or saved)";
  plan::ritu[1][0] = 9.75;
  EXPECT_TRUE(plan::plan_changed()) << "a rate";
  plan::linit();
  EXPECT_FALSE(plan::plan_changed()) << "a new working cycle";
}

TEST_F(CalcTest, RoundTripGivesBackThePlan) {
  fill_two_slots();
  plan::ritu[1][3] = 1.234567;
  const std::string text = plan::write_plan();
  plan::linit();
  ASSERT_EQ(plan::read_plan(text), plan::kPlanNumbers);
  EXPECT_EQ(plan::write_plan(), text);
  EXPECT_EQ(plan::ritu[1][3], 1.234567);
  EXPECT_EQ(plan::rentb[3], -34.5);
  EXPECT_EQ(plan::ktrm[2][0], 25);
}

TEST_F(CalcTest, ReadsAnyWhiteSpace) {
  fill_two_slots();
  const std::string text = plan::write_plan();
  std::string one_line, tabs;
  for (char c : text) {
    one_line += (c == '\r' || c == '\n') ? ' ' : c;
    tabs += c == ' ' ? '\t' : c == '\r' ? '\n' : c;
  }
  for (const std::string& variant : {one_line, tabs, "  \n" + tabs + "\n\n"}) {
    plan::linit();
    EXPECT_EQ(plan::read_plan(variant), plan::kPlanNumbers);
    EXPECT_EQ(plan::write_plan(), text);
  }
}

TEST_F(CalcTest, ShortOrBrokenFileStopsAndKeepsTheRest) {
  struct Case {
    const char* name;
    std::string text;
    int numbers;
  };
  const Case cases[] = {
      {"empty", "", 0},
      {"first slot only", "1 4 100 100 0 1\r\n1 1 1 0 0\r\n12 0 0\r\n", 14},
      {"not a number", "1 4 100 abc 0 1", 3},
      // "%d" takes the 1 of "1.5"; ".5" then is no integer for the method.
      {"real where an integer stands", "1 4 100 100 0 1.5 1 1 1 0 0 12 0 0", 6},
      {"cut in a line", "1 4 100 100", 4},
  };
  for (const Case& c : cases) {
    fill_two_slots();
    plan::kterm[0] = 30;
    EXPECT_EQ(plan::read_plan(c.text), c.numbers) << c.name;
    EXPECT_EQ(plan::nam[3], 8) << c.name;  // slot 3 keeps its values
    EXPECT_EQ(plan::rentm[3], 1234.5) << c.name;
    EXPECT_EQ(plan::kterm[0], c.numbers >= 6 ? 1 : 30) << c.name;
  }
}

TEST_F(CalcTest, IntegerFieldBeyond16BitsIsHeldNotWrapped) {
  // 65537 would wrap to 1, a term that looks valid.
  std::string text = "1 4 100 100 0 65537 1 1 1 0 0 12 0 0 " + empty_slots(4);
  EXPECT_EQ(plan::read_plan(text), plan::kPlanNumbers);
  EXPECT_EQ(plan::kterm[0], 32767);
  const auto failure = plan::check_slot(0);
  ASSERT_NE(failure, std::nullopt);
  EXPECT_EQ(failure->reason, "term 32767 is not 1 to 35");
}

TEST_F(CalcTest, CheckSlotNamesWhatTheCalculationCannotTake) {
  struct Case {
    const char* name;
    void (*spoil)();
    const char* want;
  };
  const Case cases[] = {
      {"sound", [] {}, ""},
      {"category", [] { plan::nam[0] = 9; }, "category 9 is not 1 to 8"},
      {"amount 0", [] { plan::rentl[0] = 0; }, "loan amount 0 is not above 0 and at most 999999"},
      {"amount nan", [] { plan::rentl[0] = NAN; }, "loan amount nan is not above 0 and at most 999999"},
      {"amount inf", [] { plan::rentl[0] = INFINITY; }, "loan amount inf is not above 0 and at most 999999"},
      {"largest amount entry takes",
       [] {
         plan::rentl[0] = 999999;
         plan::rentm[0] = 999999;
       },
       ""},
      {"amount beyond entry", [] { plan::rentl[0] = 1e12; }, "loan amount 1e+12 is not above 0 and at most 999999"},
      {"monthly inf", [] { plan::rentm[0] = INFINITY; }, "monthly part inf is not from -999999 to 999999"},
      {"monthly beyond entry", [] { plan::rentm[0] = -1e7; }, "monthly part -1e+07 is not from -999999 to 999999"},
      {"bonus beyond entry", [] { plan::rentb[0] = 1e12; }, "bonus part 1e+12 is not from -999999 to 999999"},
      {"term 0", [] { plan::kterm[0] = 0; }, "term 0 is not 1 to 35"},
      {"term 36", [] { plan::kterm[0] = 36; }, "term 36 is not 1 to 35"},
      {"method", [] { plan::mthod1[0] = 4; }, "method 4 is not 1 to 3"},
      {"step", [] { plan::mthod2[0] = 0; }, "step option 0 is not 1 to 3"},
      {"stage length", [] { plan::ktrm[2][0] = 36; }, "stage 3 length 36 is not -35 to 35"},
      // 100: a rate just below it is saved as 100.000000.
      {"rate 100", [] { plan::ritu[1][0] = 100; }, ""},
      // The value as it stands: one just above a limit never reads as the limit.
      {"rate above 100", [] { plan::ritu[1][0] = 100.000001; }, "stage 2 rate 100.000001 is not 0 to 100"},
      {"rate a hair above 100", [] { plan::ritu[0][0] = 100.00000000000001; },
       "stage 1 rate 100.00000000000001 is not 0 to 100"},
      {"amount a hair above entry", [] { plan::rentl[0] = 999999.5; },
       "loan amount 999999.5 is not above 0 and at most 999999"},
      {"negative zero amount", [] { plan::rentl[0] = -0.0; }, "loan amount -0 is not above 0 and at most 999999"},
      {"negative rate", [] { plan::ritu[0][0] = -1; }, "stage 1 rate -1 is not 0 to 100"},
      {"rate 0", [] { plan::ritu[2][0] = 0; }, ""},
      // Stages not in use are drawn in the lender table: their rates are held to the same.
      {"rate of a stage not in use",
       [] {
         plan::ktrm[2][0] = 0;
         plan::ritu[2][0] = 50;
       },
       ""},
      {"huge rate of a stage not in use",
       [] {
         plan::ktrm[2][0] = 0;
         plan::ritu[2][0] = 1e308;
       },
       "stage 3 rate 1e+308 is not 0 to 100"},
      {"later stages of equal principal",
       [] {
         plan::mthod1[0] = 2;
         plan::ritu[1][0] = 500;
       },
       "stage 2 rate 500 is not 0 to 100"},
      {"nan rate of a stage not in use",
       [] {
         plan::mthod1[0] = 3;
         plan::ritu[2][0] = NAN;
       },
       "stage 3 rate nan is not 0 to 100"},
  };
  for (const Case& c : cases) {
    plan::reset();
    put(0, Loan{.method = 1, .term = 35, .monthly = 2000, .len = {5, 5, 25}, .rate = {3, 3, 4}});
    c.spoil();
    const auto failure = plan::check_slot(0);
    EXPECT_EQ(failure ? failure->reason : "", c.want) << c.name;
  }
}

}  // namespace
