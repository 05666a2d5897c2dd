// loan-schedule: the CSV of a plan file, its options and its refusals.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/schedule_csv.h"
#include "plan/plan_format.h"
#include "support/plan_fixture.h"
#include "plan/plan.h"

namespace {

using calc_test::Loan;
using calc_test::put;

class ScheduleCsv : public calc_test::CalcTest {
 protected:
  void SetUp() override {
    CalcTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("calc_csv_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes the plan now in memory (or the given text) as a file; returns its path.
  std::string plan_file(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string plan_file(const std::string& name) { return plan_file(name, plan::write_plan()); }

  struct Run {
    int status;
    std::string out, err;
  };
  static Run run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = engine::loan_schedule(args, out, err);
    return {status, out.str(), err.str()};
  }

  std::filesystem::path dir_;
};

// Slot 1: the one-year level loan; slot 3: the graduated 35-year loan; slot 5 empty.
void example_plan() {
  put(0, Loan{.method = 1, .term = 1, .monthly = 100, .len = {1}, .rate = {12}});
  plan::iexist[0] = 1;
  put(2, Loan{.method = 3, .term = 35, .monthly = 2000, .len = {35}, .rate = {5.5}});
  plan::iexist[2] = 1;
}

TEST_F(ScheduleCsv, YearlyTableOfEverySlotInUse) {
  example_plan();
  const Run r = run({plan_file("A.LON"), "--first-year", "interest"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::istringstream lines(r.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 1u + 1 + 35);
  EXPECT_EQ(rows[0], "slot,year,payment,principal,interest,balance,cumulative_interest");
  // The final-year adjustment: 4 yen left after the year are paid with it.
  EXPECT_EQ(rows[1], "1,1,1066180,1000000,66180,0,66180");
  EXPECT_EQ(rows[2], "3,1,1099992,0,1099992,20000000,1099992");
  // Year 2 pays 12 instalments of 92,855; year 35 twelve of 142,111 and the 1,063 left.
  EXPECT_EQ(rows[3].substr(0, 12), "3,2,1114260,");
  EXPECT_EQ(rows[36].substr(0, 13), "3,35,1706395,");
  // Every row adds up; the principal column repays the loan.
  long long principal = 0, interest = 0;
  for (size_t n = 2; n < rows.size(); ++n) {
    long long f[7];
    ASSERT_EQ(std::sscanf(rows[n].c_str(), "%lld,%lld,%lld,%lld,%lld,%lld,%lld", &f[0], &f[1], &f[2], &f[3], &f[4],
                          &f[5], &f[6]),
              7)
        << rows[n];
    EXPECT_EQ(f[2], f[3] + f[4]) << rows[n];
    principal += f[3];
    interest += f[4];
    EXPECT_EQ(f[5], 20000000 - principal) << rows[n];
    EXPECT_EQ(f[6], interest) << rows[n];
  }
  EXPECT_EQ(principal, 20000000);
}

TEST_F(ScheduleCsv, MonthlyTableOfOneSlot) {
  example_plan();
  const Run r = run({plan_file("A.LON"), "--slot", "1", "--monthly", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 1u + 12 + 2 + 1);
  EXPECT_EQ(rows[0], "slot,year,part,index,number,payment,principal,interest,balance,cumulative_interest");
  EXPECT_EQ(rows[1], "1,1,month,1,1,88848,78848,10000,921152,10000");
  EXPECT_EQ(rows[2], "1,1,month,2,2,88848,79637,9211,841515,19211");
  EXPECT_EQ(rows[11], "1,1,month,11,11,88848,87098,1750,87973,65301");
  EXPECT_EQ(rows[12], "1,1,month,12,12,88852,87973,879,0,66180");
  EXPECT_EQ(rows[13], "1,1,bonus,1,1,0,0,0,0,0");
  EXPECT_EQ(rows[14], "1,1,bonus,2,2,0,0,0,0,0");
  EXPECT_EQ(rows[15], "1,1,year,,,1066180,1000000,66180,0,66180");
}

TEST_F(ScheduleCsv, MonthAndBonusNumbersCountFromTheFirstPayment) {
  example_plan();
  const Run r = run({plan_file("A.LON"), "--slot=3", "--monthly=3", "--first-year=level"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\n3,3,month,1,25,107403,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n3,3,month,12,36,107403,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n3,3,bonus,1,5,0,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n3,3,bonus,2,6,0,"), std::string::npos) << r.out;
}

TEST_F(ScheduleCsv, FirstYearChoiceOfGraduatedSlots) {
  example_plan();
  const std::string file = plan_file("A.LON");
  struct Case {
    std::string option;
    std::string first_row;  // year 1 of slot 3
  };
  const Case cases[] = {
      {"interest", "3,1,1099992,0,1099992,20000000,1099992"},
      {"91666", "3,1,1099992,0,1099992,20000000,1099992"},
      {"level", "3,1,1288836,"},
      {"107403", "3,1,1288836,"},
      {"100000", "3,1,1200000,"},
  };
  for (const Case& c : cases) {
    const Run r = run({file, "--slot", "3", "--first-year", c.option});
    ASSERT_EQ(r.status, 0) << "option=" << c.option << " " << r.err;
    const std::string year1 = r.out.substr(r.out.find('\n') + 1, c.first_row.size());
    EXPECT_EQ(year1, c.first_row) << "option=" << c.option;
  }
  // Level is the default.
  EXPECT_EQ(run({file, "--slot", "3"}).out, run({file, "--slot", "3", "--first-year", "level"}).out);
}

TEST_F(ScheduleCsv, RefusalsSayWhyAndPrintNothing) {
  example_plan();
  const std::string good = plan_file("A.LON");
  const std::string text = plan::write_plan();
  const std::string short_file = plan_file("SHORT.LON", text.substr(0, text.size() / 2));
  plan::kterm[2] = 40;
  const std::string bad_term = plan_file("TERM.LON");
  plan::kterm[2] = 35;
  plan::nam[0] = 0;
  const std::string bad_category = plan_file("CAT.LON");
  plan::nam[0] = 4;
  plan::ritu[0][2] = NAN;
  const std::string bad_rate = plan_file("RATE.LON");
  plan::ritu[0][2] = 5.5;
  plan::nam[0] = 4;
  plan::iexist[3] = 2;
  const std::string bad_flag = plan_file("FLAG.LON");
  plan::iexist[3] = 0;
  plan::rentl[2] = plan::rentm[2] = 1e12;  // its interest would overflow the yen figures
  const std::string bad_amount = plan_file("AMOUNT.LON");

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{}, "usage: loan-schedule PLAN.LON"},
      {{(dir_ / "NONE.LON").string()}, "NONE.LON: cannot be read"},
      {{short_file}, "SHORT.LON: not a plan file ("},
      {{bad_term}, "TERM.LON: slot 3: term 40 is not 1 to 35"},
      {{bad_category, "--slot", "3"}, "CAT.LON: slot 1: category 0 is not 1 to 8"},
      {{bad_rate}, "RATE.LON: slot 3: stage 1 rate nan is not 0 to 100"},
      {{bad_flag}, "FLAG.LON: slot 4: in-use flag 2 is not 0 or 1"},
      {{bad_amount}, "AMOUNT.LON: slot 3: loan amount 1e+12 is not above 0 and at most 999999"},
      {{good, "--slot", "2"}, "slot 2 is not in use"},
      {{good, "--slot", "6"}, "--slot takes a slot number 1 to 5, not '6'"},
      {{good, "--slot", "x"}, "--slot takes a slot number 1 to 5, not 'x'"},
      {{good, "--monthly", "2"}, "slot 1: year 2 is outside the term of 1 years"},
      {{good, "--slot", "3", "--monthly", "36"}, "--monthly takes a year 1 to 35, not '36'"},
      {{good, "--monthly"}, "--monthly needs a value"},
      {{good, "--first-year", "91665"}, "slot 3: first-year payment 91665 is outside 91666 to 107403"},
      {{good, "--first-year", "107404"}, "slot 3: first-year payment 107404 is outside 91666 to 107403"},
      {{good, "--first-year", "most"}, "--first-year takes interest, level or an amount in yen, not 'most'"},
      {{good, "--color"}, "unknown option --color"},
      {{good, good}, "more than one plan file given"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += " " + a;
    const Run r = run(c.args);
    EXPECT_EQ(r.status, 2) << "args=" << joined;
    EXPECT_EQ(r.out, "") << "args=" << joined;
    EXPECT_EQ(r.err.rfind("loan-schedule: ", 0), 0u) << "args=" << joined << " err=" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << "args=" << joined << " err=" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "args=" << joined;
  }
}

TEST_F(ScheduleCsv, PlanWithNoSlotInUseGivesTheHeaderOnly) {
  const Run r = run({plan_file("EMPTY.LON")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "slot,year,payment,principal,interest,balance,cumulative_interest\n");
}

TEST_F(ScheduleCsv, OutputThatCannotBeWrittenIsAFailureWithAMessage) {
  example_plan();
  std::ostream broken(nullptr);  // every write fails
  std::ostringstream err;
  EXPECT_EQ(engine::loan_schedule({plan_file("A.LON")}, broken, err), 2);
  EXPECT_EQ(err.str(), "loan-schedule: cannot write the schedule to standard output\n");
}

// The built program, once, as a user runs it.
TEST_F(ScheduleCsv, ProgramPrintsTheCsvAndExitStatus) {
  example_plan();
  const std::string file = plan_file("A.LON");
  const std::string out = (dir_ / "out.csv").string();
  const std::string err = (dir_ / "err.txt").string();
  const auto shell_run = [&](const std::string& args) {
    const std::string command =
        std::string("'") + LOAN_SCHEDULE_EXE + "' " + args + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  ASSERT_EQ(shell_run("'" + file + "' --slot 1"), 0);
  EXPECT_EQ(slurp(out),
            "slot,year,payment,principal,interest,balance,cumulative_interest\n"
            "1,1,1066180,1000000,66180,0,66180\n");
  EXPECT_EQ(slurp(err), "");
  ASSERT_EQ(shell_run("'" + file + "' --slot 2"), 2);
  EXPECT_EQ(slurp(out), "");
  EXPECT_EQ(slurp(err), "loan-schedule: " + file + ": slot 2 is not in use\n");
  // A full disk: status 2 and a message, never the status of success.
  if (std::filesystem::exists("/dev/full")) {
    const std::string command = std::string("'") + LOAN_SCHEDULE_EXE + "' '" + file + "' >/dev/full 2>'" + err + "'";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
    EXPECT_EQ(slurp(err), "loan-schedule: cannot write the schedule to standard output\n");
  }
}

}  // namespace
