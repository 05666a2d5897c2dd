// SPDX-License-Identifier: GPL-2.0-or-later
// The extended mode's question before a changed plan is given up: E, R and the closed window, each answer.
#include <filesystem>
#include <string>

#include "extended_fixture.h"
#include "plan/plan_format.h"
#include "screens/main_loop.h"
#include "support/harness.h"

namespace {

using extended_test::cells;
using extended_test::Extended;

// From the main menu: one loan typed into slot 1 of the lender table, back to the main menu.
const std::string kEntry =
    "11"
    "12000{Enter}2000{Enter}35{Enter}12A3{Enter}4{Enter}.";
const std::string kQuestion = "ﾃﾞｰﾀを保存しますか? (Y/N)";

class SaveQuestion : public Extended {
 protected:
  // The question as the guide line shows it (its 26 columns end at the screen's edge).
  static std::string question_on(const platform::Surface& s) { return cells(s, 80 - 26, 24, 26); }

  // The plan file of kEntry's plan.
  std::string entered_plan() {
    support::run_headless(screens::run_cycles, kEntry + "EN");
    const std::string text = plan::write_plan();
    SetUp();
    return text;
  }
};

TEST_F(SaveQuestion, EachAnswerForEachWayOut) {
  const std::string plan_text = entered_plan();
  struct Case {
    const char* leave;          // the key that gives the plan up
    const char* answer;         // what is typed after the question
    std::optional<int> status;  // how run_cycles ended: returned, 0 closed, 3 went on until the script ran out
    bool saved;                 // PLAN.LON holds the plan
    bool kept;                  // the plan is still in memory
  };
  const Case cases[] = {
      {"E", "N", std::nullopt, false, true},
      {"E", "YPLAN{Enter}", std::nullopt, true, true},
      {"E", ".", 3, false, true},
      {"R", "N", 3, false, false},
      {"R", "YPLAN{Enter}", 3, true, false},
      {"R", ".", 3, false, true},
      {"{Close}", "N", 0, false, true},
      {"{Close}", "YPLAN{Enter}", 0, true, true},
      {"{Close}", ".", 3, false, true},
  };
  for (const Case& c : cases) {
    SetUp();
    std::filesystem::remove(dir_ / "PLAN.LON");
    const std::string name = std::string(c.leave) + " " + c.answer;
    const auto status =
        support::run_headless(screens::run_cycles, kEntry + c.leave + "{Shot asked}" + c.answer + "{Shot after}");
    EXPECT_EQ(status, c.status) << name;
    EXPECT_EQ(question_on(shot("asked")), kQuestion) << name;
    const std::filesystem::path file = dir_ / "PLAN.LON";
    EXPECT_EQ(std::filesystem::exists(file), c.saved) << name;
    if (c.saved) {
      EXPECT_EQ(support::read_bytes(file), plan_text) << name;
    }
    EXPECT_EQ(plan::iexist[0] == 1, c.kept) << name;
    if (c.status == 3 && c.kept) {
      // "." stays: the main menu waits again, and E asks again.
      EXPECT_EQ(cells(shot("after"), 67, 24, 13), "ﾒﾆｭ選択?") << name;
      EXPECT_EQ(plan::plan_changed(), !c.saved) << name;
    }
  }
}

TEST_F(SaveQuestion, APlanNotChangedSinceItWasLoadedOrSavedIsGivenUpWithoutAQuestion) {
  struct Case {
    const char* name;
    std::string keys;  // from the main menu, up to and including the key that gives the plan up
    std::optional<int> status;
  };
  const Case cases[] = {
      {"a fresh plan, E", "E", std::nullopt},
      {"a fresh plan, the window closed", "{Close}", 0},
      {"saved, E", kEntry + "1SSAVED{Enter}.E", std::nullopt},
      {"saved, R", kEntry + "1SSAVED{Enter}.R", 3},
      {"loaded, the window closed", "1L2.{Close}", 0},
  };
  const std::string kept = entered_plan();
  for (const Case& c : cases) {
    SetUp();
    std::filesystem::remove(dir_ / "SAVED.LON");
    support::write_bytes(dir_ / "KEPT.LON", kept);
    const auto status = support::run_headless(screens::run_cycles, c.keys + "{Shot gone}");
    EXPECT_EQ(status, c.status) << c.name;
    if (c.status == 3) {
      EXPECT_EQ(cells(shot("gone"), 67, 24, 13), "ﾒﾆｭ選択?") << c.name << ": the new cycle's menu";
    }
    EXPECT_NE(ui::guide_lower_text(), kQuestion) << c.name;
    if (std::string(c.name).rfind("loaded", 0) == 0) {
      EXPECT_EQ(plan::rentl[0], 2000) << c.name;
    }
  }
}

TEST_F(SaveQuestion, AClearedSlotIsAChangeToo) {
  support::write_bytes(dir_ / "KEPT.LON", entered_plan());
  support::run_headless(screens::run_cycles, "1L2C1.E{Shot asked}N");
  EXPECT_EQ(question_on(shot("asked")), kQuestion);
  EXPECT_EQ(plan::iexist[0], 0);
}

TEST_F(SaveQuestion, ASaveLeftOrRefusedAsksAgain) {
  // An empty file name leaves the save; an existing file not replaced too.
  support::write_bytes(dir_ / "OLD.LON", "old");
  support::run_headless(screens::run_cycles, kEntry + "EY{Enter}{Shot again1}YOLD{Enter}N{Shot again2}N");
  EXPECT_EQ(question_on(shot("again1")), kQuestion);
  EXPECT_EQ(question_on(shot("again2")), kQuestion);
  EXPECT_EQ(support::read_bytes(dir_ / "OLD.LON"), "old");
}

TEST_F(SaveQuestion, WithoutTheExtendedModeNothingIsAsked) {
  for (const char* leave : {"E", "{Close}"}) {
    SetUp();
    plan::extended = 0;
    const auto status = support::run_headless(screens::run_cycles, kEntry + leave + "{Shot gone}");
    EXPECT_EQ(status, std::string(leave) == "E" ? std::nullopt : std::optional<int>(0)) << leave;
    EXPECT_TRUE(platform::headless::shots().empty()) << leave << ": ended at once";
  }
}

// The window closed in the middle of a field: after "." the field goes on as if nothing had happened.
TEST_F(SaveQuestion, AfterTheQuestionTheScreenIsGivenBackAsItWas) {
  const std::string keys = kEntry +
                           "111"
                           "30{Shot before}{Close}{Shot asked}.{Shot back}00{Enter}";
  support::run_headless(screens::run_cycles, keys);
  EXPECT_EQ(question_on(shot("asked")), kQuestion);
  EXPECT_EQ(shot("back").pixels, shot("before").pixels);
  EXPECT_EQ(plan::nam[0], 1);
  EXPECT_EQ(plan::rentl[0], 3000) << "the digits typed before and after the question make one amount";
}

}  // namespace
