// SPDX-License-Identifier: GPL-2.0-or-later
// Scenario tests of the file chooser: what it lists, its pages, directory moves, typed names and directories.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dir.h"
#include "platform/encoding.h"
#include "screens/files/chooser.h"
#include "screens/files_fixture_test.h"

namespace platform {
// Entries print as name and attribute byte when a comparison fails.
inline void PrintTo(const DirEntry& e, std::ostream* os) {
  *os << "{\"" << e.name << "\", 0x" << std::hex << static_cast<int>(e.attr) << std::dec << "}";
}
}  // namespace platform

namespace {

using namespace files_test;

class Chooser : public ::testing::Test {
 protected:
  void SetUp() override { reset_all(); }
};

// The chooser's menu rows of a screen, up to ".: END".
std::vector<std::string> chooser_rows(const platform::Surface& s) {
  std::vector<std::string> rows;
  for (const std::string& r : menu_rows(s, 17)) {
    rows.push_back(r);
    if (r == ".: END") break;
  }
  return rows;
}

std::string name_of(int k) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "F%02d", k);
  return buf;
}

TEST_F(Chooser, ListsPlanFilesCutAtTheirDotAndDirectoriesWithTheSeparator) {
  PlanDir d;
  for (const char* f : {"A.LON", "B.LON", "C.LON.bak", "notes.txt", "x.lon", ".z.LON", "D"}) d.write(f, "");
  for (const char* sub : {"SUB", ".hidden", "Q.LON"}) d.mkdir(sub);
  std::string dest = "unchanged";
  const auto status = support::run_headless([&] { files::get_file_name(dest, 0); }, "{Shot m}.");
  EXPECT_FALSE(status.has_value());
  EXPECT_EQ(dest, "") << "END leaves an empty name";
  // Sorted by name; a directory named like a plan file is listed as one.
  const std::vector<std::string> expected = {"［ファイル］", "  読込",  "1: ../",        "2: A",     "3: B",  "4: C",
                                             "5: Q",         "6: SUB/", "D: ﾄﾞﾗｲﾌﾞ(/:)", "K: Keyin", ".: END"};
  EXPECT_EQ(chooser_rows(shot("m")), expected);
}

// The menu column holds 13 columns: a longer host name is cut and marked with
// "~" (a directory keeps its separator) and still chosen by its whole name.
TEST_F(Chooser, LongNamesAreCutToTheMenuColumn) {
  PlanDir d;
  d.write("averyveryverylongplanname.LON", "");
  d.write("ABCDEFGHIJ.LON", "");  // 3 + 10 columns: fits exactly
  d.write("住宅ローン計画書.LON", "");
  d.mkdir("longdirectoryname");
  std::string dest;
  const auto status = support::run_headless([&] { files::get_file_name(dest, 0); }, "{Shot m}3");
  EXPECT_FALSE(status.has_value());
  const std::vector<std::string> expected = {"［ファイル］",  "  読込",        "1: ../",       "2: ABCDEFGHIJ",
                                             "3: averyvery~", "4: longdire~/", "5: 住宅ロー~", "D: ﾄﾞﾗｲﾌﾞ(/:)",
                                             "K: Keyin",      ".: END"};
  EXPECT_EQ(chooser_rows(shot("m")), expected);
  EXPECT_EQ(dest, "averyveryverylongplanname");
  for (int row = 2; row <= 6; ++row)
    EXPECT_LE(8 * 67 + 8 * platform::display_columns(files::filmenu[row]), 640) << "row=" << row;
}

TEST_F(Chooser, DeleteModeSaysSoInItsSecondRow) {
  PlanDir d;
  std::string dest;
  support::run_headless([&] { files::get_file_name(dest, 1); }, "{Shot m}.");
  const std::vector<std::string> expected = {"［ファイル］", "  削除", "1: ../", "D: ﾄﾞﾗｲﾌﾞ(/:)", "K: Keyin", ".: END"};
  EXPECT_EQ(chooser_rows(shot("m")), expected);
}

// Entries are the parent "../" and the files F01, F02, ...
TEST_F(Chooser, PagesOfNineWithNextAndBefore) {
  struct Page {
    std::vector<std::string> names;
    bool next, before;
  };
  struct Case {
    int files;                // plan files besides the parent entry
    std::vector<Page> pages;  // the pages the shots p1..p5 show, by page number
    std::vector<int> shown;   // page shown in shots p1..p5 (keys N N B B between them)
  };
  auto files = [](int from, int to) {
    std::vector<std::string> v;
    for (int k = from; k <= to; ++k) v.push_back(name_of(k));
    return v;
  };
  auto with_parent = [](std::vector<std::string> v) {
    v.insert(v.begin(), "../");
    return v;
  };
  const Case cases[] = {
      {8, {{with_parent(files(1, 8)), false, false}}, {1, 1, 1, 1, 1}},
      {9, {{with_parent(files(1, 8)), true, false}, {files(9, 9), false, true}}, {1, 2, 2, 1, 1}},
      {19,
       {{with_parent(files(1, 8)), true, false}, {files(9, 17), true, true}, {files(18, 19), false, true}},
       {1, 2, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    reset_all();
    PlanDir d;
    for (int k = 1; k <= c.files; ++k) d.write(name_of(k) + ".LON", "");
    std::string dest;
    support::run_headless([&] { files::get_file_name(dest, 0); }, "{Shot p1}N{Shot p2}N{Shot p3}B{Shot p4}B{Shot p5}.");
    for (int s = 0; s < 5; ++s) {
      const Page& page = c.pages[static_cast<std::size_t>(c.shown[static_cast<std::size_t>(s)] - 1)];
      std::vector<std::string> expected = {"［ファイル］", "  読込"};
      for (std::size_t k = 0; k < page.names.size(); ++k)
        expected.push_back(std::to_string(k + 1) + ": " + page.names[k]);
      expected.push_back("D: ﾄﾞﾗｲﾌﾞ(/:)");
      if (page.next) expected.push_back("N: Next");
      if (page.before) expected.push_back("B: Before");
      expected.push_back("K: Keyin");
      expected.push_back(".: END");
      const std::string name = "p" + std::to_string(s + 1);
      EXPECT_EQ(chooser_rows(shot(name)), expected) << "files=" << c.files << " shot=" << name;
    }
  }
}

TEST_F(Chooser, KeyTwoOnThirdPageChoosesEntryTwenty) {
  PlanDir d;
  for (int k = 1; k <= 19; ++k) d.write(name_of(k) + ".LON", "");
  std::string dest;
  const auto status = support::run_headless([&] { files::get_file_name(dest, 0); }, "NN2");
  EXPECT_FALSE(status.has_value()) << "choosing a plan file returns";
  EXPECT_EQ(dest, "F19");
}

TEST_F(Chooser, ParentAndSubdirectoryMovesChangePath) {
  PlanDir d;
  d.mkdir("A/B");
  d.mkdir("A/SUB");
  d.write("A/SUB/IN.LON", "");
  const std::string a = (d / "A").string();
  plan::path = a + "/B/*.*";
  std::string dest;
  support::run_headless([&] { files::get_file_name(dest, 0); }, "{Shot b}1{Shot a}3{Shot sub}2");
  EXPECT_EQ(chooser_rows(shot("b"))[2], "1: ../");
  EXPECT_EQ(chooser_rows(shot("b"))[3], "D: ﾄﾞﾗｲﾌﾞ(/:)") << "B is empty";
  const std::vector<std::string> in_a = {"1: ../", "2: B/", "3: SUB/"};
  const std::vector<std::string> rows_a = chooser_rows(shot("a"));
  ASSERT_GE(rows_a.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(rows_a.begin() + 2, rows_a.begin() + 5), in_a);
  EXPECT_EQ(chooser_rows(shot("sub"))[3], "2: IN");
  EXPECT_EQ(plan::path, a + "/SUB/*.*");
  EXPECT_EQ(dest, "IN");
}

TEST_F(Chooser, ParentOfTheRootStaysAtTheRoot) {
  struct Case {
    std::string from, d, to;
  };
  const Case cases[] = {
      {"/a/b/*.*", "../", "/a/*.*"},    {"/a/*.*", "../", "/*.*"},  {"/*.*", "../", "/*.*"},
      {"/a/*.*", "SUB/", "/a/SUB/*.*"}, {"*.*", "SUB/", "SUB/*.*"}, {"/x*.*y/*.*", "S/", "/x*.*y/S/*.*"},
  };
  for (const Case& c : cases) EXPECT_EQ(files::path_after_move(c.from, c.d), c.to) << "from=" << c.from << " d=" << c.d;
}

TEST_F(Chooser, KeyinReturnsTheTypedLine) {
  PlanDir d;
  struct Case {
    const char* keys;
    const char* name;
  };
  const Case cases[] = {{"KMYPLAN{Enter}", "MYPLAN"}, {"k{Enter}", ""}, {"K 2 x{Enter}", " 2 x"}};
  for (const Case& c : cases) {
    std::string dest = "unchanged";
    const auto status = support::run_headless([&] { files::get_file_name(dest, 0); }, c.keys);
    EXPECT_FALSE(status.has_value()) << "keys=" << c.keys;
    EXPECT_EQ(dest, c.name) << "keys=" << c.keys;
  }
}

TEST_F(Chooser, DriveTakesADirectoryRelativeOrHome) {
  PlanDir d;
  d.mkdir("plans");
  d.write("plans/P1.LON", "");
  d.mkdir("home/mine");
  d.write("home/mine/H.LON", "");
  const char* old_home = std::getenv("HOME");
  const std::string saved = old_home ? old_home : "";
  ::setenv("HOME", (d / "home").c_str(), 1);
  std::string dest;
  support::run_headless([&] { files::get_file_name(dest, 0); }, "Dplans{Enter}{Shot rel}D~/mine{Enter}{Shot home}.");
  if (old_home)
    ::setenv("HOME", saved.c_str(), 1);
  else
    ::unsetenv("HOME");
  EXPECT_EQ(chooser_rows(shot("rel"))[3], "2: P1");
  EXPECT_EQ(chooser_rows(shot("home"))[3], "2: H");
  EXPECT_EQ(plan::path, (d / "home/mine").string() + "/*.*");
}

TEST_F(Chooser, UnreadableDirectoryShowsFileNotExistAndKeepsPath) {
  PlanDir d;
  d.write("KEEP.LON", "");
  const std::string before = plan::path;
  std::string dest;
  const Recorded r = run_recorded([&] { files::get_file_name(dest, 0); }, "Dnosuch{Enter}D{Enter}2");
  EXPECT_FALSE(r.status.has_value());
  EXPECT_EQ(r.messages, std::vector<std::string>{"File not exist"});
  EXPECT_EQ(plan::path, before);
  EXPECT_EQ(dest, "KEEP") << "the listing is still that of the old directory";
}

// As an ordinary user (nobody, when the tests are root; root enters and reads
// every directory): every directory the user can enter is listed, whatever
// its write bits, so one can step back down after going up; one that cannot
// be entered, or a hidden one, is not. One that can be entered but not read
// is listed, and choosing or typing it is refused.
TEST_F(Chooser, DirectoriesTheUserCanEnterAreListedWhateverTheirWriteBits) {
  support::Unprivileged user;
  if (!user.available()) GTEST_SKIP() << user.why_not();
  user.run([&] {
    namespace fs = std::filesystem;
    reset_all();
    for (const char* name : {"closed", "readonly", "noentry", ".hidden"}) fs::create_directory(name);
    support::write_bytes("readonly/DOWN.LON", "");
    fs::permissions("closed", fs::perms::owner_write | fs::perms::owner_exec);
    fs::permissions("readonly", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions("noentry", fs::perms::owner_read | fs::perms::owner_write);
    plan::path = plan::directory_pattern(user.dir().string());
    ASSERT_EQ(files::file_menu_get(), 0);
    EXPECT_EQ(files::filemenu, (std::vector<std::string>{"../", "closed/", "readonly/"}));
    const std::string before = plan::path;
    std::string dest;
    const Recorded r = run_recorded([&] { files::get_file_name(dest, 0); }, "2Dclosed{Enter}.");
    EXPECT_EQ(r.messages, (std::vector<std::string>{"File not exist", "File not exist"}));
    EXPECT_EQ(plan::path, before);
    // Into the directory without write permission, and a plan chosen there.
    run_recorded([&] { files::get_file_name(dest, 0); }, "32");
    EXPECT_EQ(plan::path, plan::directory_pattern((user / "readonly").string()));
    EXPECT_EQ(dest, "DOWN");
  });
}

TEST(DirectorySearch, AttributesAndOrder) {
  PlanDir d;
  d.write("b.txt", "");
  d.write("a.LON", "");
  d.write(".hid", "");
  d.mkdir("sub");
  d.mkdir(".dot");
  const auto all = platform::find_entries(plan::path, 0x16);
  ASSERT_TRUE(all.has_value());
  const std::vector<platform::DirEntry> expected = {{".", 0x10},     {"..", 0x10},    {".dot", 0x12}, {".hid", 0x02},
                                                    {"a.LON", 0x00}, {"b.txt", 0x00}, {"sub", 0x10}};
  EXPECT_EQ(*all, expected);
  // Read-only is a file without any write bit; a directory's write bits mean nothing.
  d.write("ro.LON", "");
  d.mkdir("rodir");
  std::filesystem::permissions(d / "ro.LON", std::filesystem::perms::owner_read);
  std::filesystem::permissions(d / "rodir", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const auto modes = platform::find_entries(plan::path, 0x16);
  ASSERT_TRUE(modes.has_value());
  EXPECT_EQ(std::vector<platform::DirEntry>(modes->begin() + 5, modes->end()),
            (std::vector<platform::DirEntry>{{"b.txt", 0x00}, {"ro.LON", 0x01}, {"rodir", 0x10}, {"sub", 0x10}}));
  std::filesystem::permissions(d / "rodir", std::filesystem::perms::owner_all);
  std::filesystem::remove(d / "ro.LON");
  std::filesystem::remove(d / "rodir");
  const auto plain = platform::find_entries(plan::path, 0x00);
  ASSERT_TRUE(plain.has_value());
  const std::vector<platform::DirEntry> files_only = {{"a.LON", 0x00}, {"b.txt", 0x00}};
  EXPECT_EQ(*plain, files_only) << "without the mask bits, hidden and directory entries are left out";
  EXPECT_FALSE(platform::find_entries((d / "missing").string() + "/*.*", 0x16).has_value());
  const auto root = platform::find_entries("/*.*", 0x16);
  ASSERT_TRUE(root.has_value());
  for (const auto& e : *root) EXPECT_TRUE(e.name != "." && e.name != "..") << "the root has no " << e.name;
}

}  // namespace
