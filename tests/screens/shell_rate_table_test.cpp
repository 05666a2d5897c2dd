// The rate table file ｷﾝﾘﾋｮｳ: its bytes, reading it back, and missing, short and odd files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "display/view.h"
#include "files_fixture_test.h"
#include "ratetable/rate_table.h"
#include "support/harness.h"
#include "ui/menu.h"

namespace {

class RateTableFile : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    support::reset_platform();
    display::reset();
    display::screen();
    ui::reset();
    ratetable::reset();
  }
  void TearDown() override { std::filesystem::current_path(old_cwd_); }

  std::filesystem::path file() const { return dir_ / "ｷﾝﾘﾋｮｳ"; }

  support::TempDir dir_;
  std::filesystem::path old_cwd_;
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
  ratetable::ritut[1][2][3] = 3.14159;
  ratetable::ktrmt[1][2][3] = 7;
  support::run_headless(ratetable::kinri_dskout, "");
  ratetable::reset();
  support::run_headless(ratetable::dskin, "");
  EXPECT_DOUBLE_EQ(ratetable::ritut[1][2][3], 3.14) << "two decimals are stored";
  EXPECT_EQ(ratetable::ktrmt[1][2][3], 7);
  EXPECT_DOUBLE_EQ(ratetable::ritut[2][0][0], 4.50);
  EXPECT_EQ(ratetable::ktrmt[2][0][0], -1);
  EXPECT_TRUE(support::tones().size() == 0) << "no message when the file is there";
}

TEST_F(RateTableFile, AHugeRateFromAFileIsWrittenWhole) {
  support::write_bytes(file(), "1e60 5\r\n");
  support::run_headless(ratetable::dskin, "");
  support::run_headless(ratetable::kinri_dskout, "");
  ratetable::reset();
  EXPECT_EQ(ratetable::parse_table(support::read_bytes(file())), 96) << "every line reads back";
  EXPECT_DOUBLE_EQ(ratetable::ritut[0][0][0], 1e60);
  EXPECT_EQ(ratetable::ktrmt[0][0][0], 5);
}

TEST_F(RateTableFile, YearsBeyondSixteenBitsAreHeldAtTheLimit) {
  support::write_bytes(file(), " 4.10 65541\r\n 4.10 -70000\r\n");
  support::run_headless(ratetable::dskin, "");
  EXPECT_EQ(ratetable::ktrmt[0][0][0], 32767);
  EXPECT_EQ(ratetable::ktrmt[1][0][0], -32768);
}

TEST_F(RateTableFile, MissingFileIsReportedAndTheTableKept) {
  support::run_headless(ratetable::dskin, "");
  EXPECT_EQ(support::screen_cells(66, 24, 14, 1), "File not exist");
  EXPECT_EQ(support::cell_colour(67, 24), 4);
  EXPECT_EQ(support::tones().size(), 3u + 5u) << "three beeps, then the message's own";
  EXPECT_DOUBLE_EQ(ratetable::ritut[0][0][0], 4.10);
  EXPECT_DOUBLE_EQ(ratetable::ritut[0][0][5], 7.08);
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
      {"a rate beyond a double stops reading", lines_of_file(2, "1.25 2\n") + "1e999 2\n" + lines_of_file(3, "1.25 2\n"), 2},
      {"inf and nan are not rates", lines_of_file(5, "1.25 2\n") + "inf 2\nnan 2\n", 5},
  };
  for (const Case& c : cases) {
    ratetable::reset();
    support::write_bytes(file(), c.text);
    support::run_headless(ratetable::dskin, "");
    int changed = 0;
    for (int cat = 0; cat < ratetable::kCategories; ++cat)
      for (int k = 0; k < ratetable::kOptions; ++k)
        for (int s = 0; s < ratetable::kStages; ++s) {
          const bool is_new = ratetable::ktrmt[s][k][cat] == 2;
          const int index = (cat * ratetable::kOptions + k) * ratetable::kStages + s;
          EXPECT_EQ(is_new, index < c.entries_read) << c.name << ": entry " << index;
          changed += is_new;
        }
    EXPECT_EQ(changed, c.entries_read) << c.name;
  }
  // The tenth entry is the first stage of 公庫's fourth option; the eleventh kept its default.
  ratetable::reset();
  support::write_bytes(file(), lines_of_file(10, " 1.25 2\r\n"));
  support::run_headless(ratetable::dskin, "");
  EXPECT_DOUBLE_EQ(ratetable::ritut[0][3][0], 1.25);
  EXPECT_DOUBLE_EQ(ratetable::ritut[1][3][0], 5.50);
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
    EXPECT_EQ(support::read_bytes(what == "a directory stands in the way" ? file() / "inside" : file()), "old") << "case=" << c.what;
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
    ratetable::reset();
    support::reset_platform();
    support::run_headless(ratetable::dskin, "");
    EXPECT_EQ(support::screen_cells(66, 24, 14, 1), "File not exist") << what;
    EXPECT_DOUBLE_EQ(ratetable::ritut[0][0][0], 4.10) << what << ": the built-in table stays, not half a file";
    EXPECT_EQ(ratetable::ktrmt[0][0][0], 5) << what;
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
