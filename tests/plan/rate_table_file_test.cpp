// SPDX-License-Identifier: GPL-2.0-or-later
// The rate table file without a screen: what read_table_file and write_table_file say happened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plan/rate_table.h"
#include "support/harness.h"

namespace {

class TableFileResult : public ::testing::Test {
 protected:
  void SetUp() override { plan::reset_rate_table(); }
  void TearDown() override { plan::reset_rate_table(); }

  std::filesystem::path file() const { return dir_ / plan::kinnam; }

  support::TempDir dir_;
  support::CurrentDirectory in_dir_{dir_.path()};
};

const char* name(plan::TableFile r) {
  switch (r) {
    case plan::TableFile::read:
      return "read";
    case plan::TableFile::missing:
      return "missing";
    case plan::TableFile::unreadable:
      return "unreadable";
    case plan::TableFile::written:
      return "written";
    case plan::TableFile::open_failed:
      return "open_failed";
    case plan::TableFile::write_failed:
      return "write_failed";
  }
  return "?";
}

TEST_F(TableFileResult, ReadSaysWhatStoodAtThePath) {
  enum class Stands { nothing, directory, table };
  struct Case {
    Stands stands;
    plan::TableFile result;
    double first_rate;  // the table's first entry afterwards
  };
  const Case cases[] = {
      {Stands::nothing, plan::TableFile::missing, 4.10},
      {Stands::directory, plan::TableFile::unreadable, 4.10},
      {Stands::table, plan::TableFile::read, 3.25},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(file());
    plan::reset_rate_table();
    if (c.stands == Stands::directory) std::filesystem::create_directory(file());
    if (c.stands == Stands::table) support::write_bytes(file(), " 3.25 7\r\n");
    const plan::TableFile r = plan::read_table_file();
    EXPECT_STREQ(name(r), name(c.result)) << "stands=" << static_cast<int>(c.stands);
    EXPECT_DOUBLE_EQ(plan::ritut[0][0][0], c.first_rate) << "stands=" << static_cast<int>(c.stands);
  }
}

TEST_F(TableFileResult, WriteSaysWhetherTheFileWasWritten) {
  plan::ritut[0][0][0] = 2.5;
  int opened = 0;
  EXPECT_STREQ(name(plan::write_table_file([&] { ++opened; })), "written");
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(support::read_bytes(file()), plan::format_table());
  EXPECT_EQ(support::read_bytes(file()).substr(0, 9), " 2.50 5\r\n");

  // A directory where the file should be is left alone, and nothing was opened.
  std::filesystem::remove(file());
  std::filesystem::create_directory(file());
  opened = 0;
  EXPECT_STREQ(name(plan::write_table_file([&] { ++opened; })), "open_failed");
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(std::filesystem::is_directory(file()));
}

// The project's copy of the file (data/, copied into the working folder of
// `make run`) is the built-in table exactly as "2: 金利表更新" writes it.
TEST(DefaultTableFile, TheProjectsCopyIsTheBuiltInTableAsTheProgramWritesIt) {
  plan::reset_rate_table();
  const std::string copy = support::read_bytes(std::filesystem::path(LOAN_SOURCE_DIR) / "data" / plan::kinnam);
  EXPECT_EQ(copy, plan::format_table());
  EXPECT_EQ(copy.substr(0, 9), " 4.10 5\r\n");
  EXPECT_EQ(plan::parse_table(copy), 96) << "every entry reads back";
}

}  // namespace
