// SPDX-License-Identifier: GPL-2.0-or-later
// The rate table file ｷﾝﾘﾋｮｳ: its bytes, reading it back, and missing, short and odd files.
#include "plan/rate_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "display/view.h"
#include "screens/files_fixture_test.h"
#include "screens/ratetable/editor.h"
#include "support/harness.h"
#include "ui/menu.h"

namespace {

class RateTableFile : public ::testing::Test {
 protected:
  void SetUp() override {
    support::reset_platform();
    screens::reset_program();
    display::screen();
  }

  std::filesystem::path file() const { return dir_ / "ｷﾝﾘﾋｮｳ"; }

  support::TempDir dir_;
  support::CurrentDirectory in_dir_{dir_.path()};
};

std::string lines_of_file(int count, const char* line) {
  std::string s;
  for (int i = 0; i < count; ++i) s += line;
  return s;
}

TEST_F(RateTableFile, WritesNinetySixLinesInFileOrder) {
  support::run_headless(ratetable::kinri_dskout, "");
  const std::string bytes = support::read_bytes(file());
  std::string expected;
  // 公庫 option 1, then option 2's first stage: rate right-aligned in 5, CR LF.
  EXPECT_EQ(bytes.substr(0, 42), " 4.10 5\r\n 4.10 5\r\n 4.50 -1\r\n 4.20 5\r\n 4.20");
  int lines = 0;
  for (char c : bytes) lines += c == '\n';
  EXPECT_EQ(lines, 96);
  EXPECT_EQ(bytes.find("\n\n"), std::string::npos);
  // 年金 (category 2) option 1 is the 13th entry; 住宅融資 option 1 the 61st.
  const auto line = [&](int n) {
    std::size_t at = 0;
    for (int i = 1; i < n; ++i) at = bytes.find('\n', at) + 1;
    return bytes.substr(at, bytes.find('\n', at) - at + 1);
  };
  EXPECT_EQ(line(13), " 4.48 5\r\n");
  EXPECT_EQ(line(14), " 4.48 -1\r\n");
  EXPECT_EQ(line(15), " 0.00 0\r\n");
  EXPECT_EQ(line(61), " 7.08 5\r\n");
  EXPECT_EQ(line(62), " 7.44 -1\r\n");
  EXPECT_EQ(line(85), " 8.00 -1\r\n");
  EXPECT_EQ(line(96), " 0.00 0\r\n");
  EXPECT_EQ(support::screen_cells(67, 24, 12, 1), "金利表更新中");
}

TEST_F(RateTableFile, ReadsBackWhatItWrote) {
  plan::ritut[1][2][3] = 3.14159;
  plan::ktrmt[1][2][3] = 7;
  support::run_headless(ratetable::kinri_dskout, "");
  plan::reset_rate_table();
  support::run_headless(ratetable::dskin, "");
  EXPECT_DOUBLE_EQ(plan::ritut[1][2][3], 3.14) << "two decimals are stored";
  EXPECT_EQ(plan::ktrmt[1][2][3], 7);
  EXPECT_DOUBLE_EQ(plan::ritut[2][0][0], 4.50);
  EXPECT_EQ(plan::ktrmt[2][0][0], -1);
  EXPECT_TRUE(support::tones().size() == 0) << "no message when the file is there";
}

TEST_F(RateTableFile, AHugeRateStopsReadingAndTheTableWritesBackWhole) {
  support::write_bytes(file(), " 3.00 5\r\n1e60 5\r\n");
  support::run_headless(ratetable::dskin, "");
  EXPECT_DOUBLE_EQ(plan::ritut[0][0][0], 3.00);
  EXPECT_DOUBLE_EQ(plan::ritut[1][0][0], 4.10) << "the default stays";
  support::run_headless(ratetable::kinri_dskout, "");
  plan::reset_rate_table();
  EXPECT_EQ(plan::parse_table(support::read_bytes(file())), 96) << "every line reads back";
}

TEST_F(RateTableFile, YearsBeyondSixteenBitsAreNotWrapped) {
  // 65538 would wrap to 2, a stage the editor gives.
  for (const char* text : {" 3.00 65538\r\n", " 3.00 -65534\r\n"}) {
    plan::reset_rate_table();
    support::write_bytes(file(), text);
    support::run_headless(ratetable::dskin, "");
    EXPECT_EQ(plan::ktrmt[0][0][0], 5) << text;
  }
}

// Every rate and stage the lender table can take from the table is one the plan
// loader accepts: values the editor could not give stop reading like a word.
TEST_F(RateTableFile, ValuesTheEditorCannotGiveStopReading) {
  struct Case {
    const char* line;
    bool read;
  };
  const Case cases[] = {
      {" 4.80 50", false},  {" 150.00 -1", false}, {" 4.80 11", false}, {" 4.80 -2", false}, {"-0.01 5", false},
      {" 100.01 5", false}, {" 100.00 10", true},  {" 0.00 -1", true},  {" 99.999 0", true},
  };
  for (const Case& c : cases) {
    plan::reset_rate_table();
    // Line 37: the first stage of 都市銀行's first option (default 4.80, -1).
    const std::string text = lines_of_file(36, " 1.25 2\r\n") + c.line + "\r\n" + lines_of_file(59, " 1.25 2\r\n");
    EXPECT_EQ(plan::parse_table(text), c.read ? 96 : 36) << c.line;
    EXPECT_EQ(plan::ktrmt[1][0][3], c.read ? 2 : 0) << c.line << ": the rest keeps the defaults";
    if (!c.read) {
      EXPECT_EQ(plan::ktrmt[0][0][3], -1) << c.line;
    }
  }
}

TEST_F(RateTableFile, MissingFileIsReportedAndTheTableKept) {
  support::run_headless(ratetable::dskin, "");
  EXPECT_EQ(support::screen_cells(66, 24, 14, 1), "File not exist");
  EXPECT_EQ(support::cell_colour(67, 24), 4);
  EXPECT_EQ(support::tones().size(), 3u + 5u) << "three beeps, then the message's own";
  EXPECT_DOUBLE_EQ(plan::ritut[0][0][0], 4.10);
  EXPECT_DOUBLE_EQ(plan::ritut[0][0][5], 7.08);
}

TEST_F(RateTableFile, ShortOneLineAndMalformedFiles) {
  struct Case {
    const char* name;
    std::string text;
    int entries_read;
  };
  const Case cases[] = {
      {"ten entries", lines_of_file(10, " 1.25 2\r\n"), 10},
      {"all on one line", lines_of_file(96, "1.25 2 "), 96},
      {"tabs and LF only", lines_of_file(96, "1.25\t2\n"), 96},
      {"a word stops reading", lines_of_file(4, "1.25 2\n") + "abc 3\n" + lines_of_file(10, "1.25 2\n"), 4},
      {"years missing at the end", lines_of_file(3, "1.25 2\n") + "1.25", 3},
      {"more decimals", lines_of_file(96, "1.2567 2\n"), 96},
      {"empty", "", 0},
      {"a rate beyond a double stops reading",
       lines_of_file(2, "1.25 2\n") + "1e999 2\n" + lines_of_file(3, "1.25 2\n"), 2},
      {"inf and nan are not rates", lines_of_file(5, "1.25 2\n") + "inf 2\nnan 2\n", 5},
  };
  for (const Case& c : cases) {
    plan::reset_rate_table();
    support::write_bytes(file(), c.text);
    support::run_headless(ratetable::dskin, "");
    int changed = 0;
    for (int cat = 0; cat < plan::kCategories; ++cat)
      for (int k = 0; k < plan::kOptions; ++k)
        for (int s = 0; s < plan::kStages; ++s) {
          const bool is_new = plan::ktrmt[s][k][cat] == 2;
          const int index = (cat * plan::kOptions + k) * plan::kStages + s;
          EXPECT_EQ(is_new, index < c.entries_read) << c.name << ": entry " << index;
          changed += is_new;
        }
    EXPECT_EQ(changed, c.entries_read) << c.name;
  }
  // The tenth entry is the first stage of 公庫's fourth option; the eleventh kept its default.
  plan::reset_rate_table();
  support::write_bytes(file(), lines_of_file(10, " 1.25 2\r\n"));
  support::run_headless(ratetable::dskin, "");
  EXPECT_DOUBLE_EQ(plan::ritut[0][3][0], 1.25);
  EXPECT_DOUBLE_EQ(plan::ritut[1][3][0], 5.50);
}

// A table file that cannot be opened for writing is reported alone, before
// any "金利表更新中"; a write that fails says so; the old file stays either way.
TEST_F(RateTableFile, AFailedWriteKeepsTheOldFileAndSaysSo) {
  struct Case {
    const char* what;
    const char* message;
    int beeps;          // "金利表更新中" 1, the message 5
    const char* upper;  // the upper guide row at the message
  };
  const Case cases[] = {
      {"a directory stands in the way", "File open err", 5, ""},
      {"a read-only file", "File open err", 5, ""},  // by its mode, for root too
      {"the disk fills up", "File write err", 1 + 5, ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(file());
    const std::string what = c.what;
    if (what == "a directory stands in the way") {
      std::filesystem::create_directory(file());
      support::write_bytes(file() / "inside", "old");
    } else {
      support::write_bytes(file(), "old");
    }
    if (what == "a read-only file") std::filesystem::permissions(file(), std::filesystem::perms::owner_read);
    files_test::Recorded r;
    {
      files_test::FileSizeLimit limit(what == "the disk fills up" ? 100 : RLIM_INFINITY);
      r = files_test::run_recorded(ratetable::kinri_dskout, "");
    }
    EXPECT_EQ(r.messages, std::vector<std::string>{c.message}) << "case=" << c.what;
    EXPECT_EQ(r.uppers, std::vector<std::string>{c.upper}) << "case=" << c.what;
    EXPECT_EQ(r.beeps, c.beeps) << "case=" << c.what;
    EXPECT_EQ(support::read_bytes(what == "a directory stands in the way" ? file() / "inside" : file()), "old")
        << "case=" << c.what;
    EXPECT_EQ(files_test::other_names(dir_.path(), {"ｷﾝﾘﾋｮｳ"}), std::vector<std::string>{})
        << "no temporary file is left behind";
  }
  EXPECT_EQ(support::screen_cells(66, 24, 14, 1), "File write err");
  EXPECT_EQ(support::cell_colour(67, 24), 4);
}

// A FIFO, a link to a device or a file far beyond any table, standing as
// ｷﾝﾘﾋｮｳ, is taken as no file: the message, and the table as it was.
TEST_F(RateTableFile, WhatIsNotARealTableFileIsTakenAsMissing) {
  for (const char* what : {"fifo", "device", "huge"}) {
    std::filesystem::remove_all(file());
    const std::string w = what;
    if (w == "fifo") {
      ASSERT_EQ(::mkfifo(file().c_str(), 0644), 0);
    }
    if (w == "device") std::filesystem::create_symlink("/dev/zero", file());
    if (w == "huge") support::write_bytes(file(), lines_of_file(120'000, " 1.25 2\r\n"));  // 1.1 MB
    plan::reset_rate_table();
    support::reset_platform();
    support::run_headless(ratetable::dskin, "");
    EXPECT_EQ(support::screen_cells(66, 24, 14, 1), "File not exist") << what;
    EXPECT_DOUBLE_EQ(plan::ritut[0][0][0], 4.10) << what << ": the built-in table stays, not half a file";
    EXPECT_EQ(plan::ktrmt[0][0][0], 5) << what;
  }
}

// The program started beside a FIFO named ｷﾝﾘﾋｮｳ reaches its main menu at once.
TEST(RateTableAtStart, AFifoBesideTheProgramDoesNotHoldItUp) {
  support::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "ｷﾝﾘﾋｮｳ").c_str(), 0644), 0);
  const auto r = support::run_loan("{Shot menu}E", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(support::read_bytes(dir / "menu.txt").find("E: 終了"), std::string::npos);
}

}  // namespace
