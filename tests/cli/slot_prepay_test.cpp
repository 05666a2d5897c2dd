// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule --prepay SLOT:YEAR.MONTH=AMOUNT: each slot repaid with its own prepayments, the whole plan at once.
// Its rows are those of each slot prepaid alone (--slot N --prepay YEAR.MONTH=AMOUNT), the all row their sum; a JSON
// plan's loans[i].prepayments say the same; and its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plan/plan.h"
#include "tool_fixture.h"

namespace {

using calc_test::Loan;

using cli_test::fields_of;
using cli_test::lines_of;

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each slot's prepayments, as --prepay without the slot.
const std::map<int, std::vector<std::string>> kPrepaid = {
    {1, {"5.1=300万", "12.7=200万:reduce"}},
    {2, {"3.6=100万"}},
    {4, {"2.3=50万", "2.9=50万"}},
};

// The same, each naming its slot.
std::vector<std::string> named_prepayments() {
  std::vector<std::string> args;
  for (const auto& [slot, given] : kPrepaid) {
    for (const std::string& p : given) args.insert(args.end(), {"--prepay", std::to_string(slot) + ":" + p});
  }
  return args;
}

class SlotPrepay : public cli_test::ToolTest {
 protected:
  // Slot 1: 3,000万 level over 35 years, a tenth of it by bonus instalments, two rate stages; slot 2: 1,000万 equal
  // principal over 20 years; slot 4: 500万 level over 10 years by bonus instalments alone.
  std::string pair_plan() {
    return plan_of(
        "PAIR.LON",
        {{0, Loan{.method = 1, .term = 35, .monthly = 2700, .bonus = 300, .len = {10, 25}, .rate = {1.0, 1.8}}},
         {1, Loan{.method = 2, .term = 20, .monthly = 1000, .len = {20}, .rate = {1.5}}},
         {3, Loan{.method = 1, .term = 10, .bonus = 500, .len = {10}, .rate = {2}}}});
  }
};

TEST_F(SlotPrepay, TheWholePlansRowsAreEachSlotsPrepaidAloneAndTheAllRowTheirSum) {
  const std::string plan = pair_plan();
  const std::vector<std::vector<std::string>> modes = {
      {},
      {"--monthly", "5"},
      {"--summary"},
      {"--summary", "--income", "600", "--fee", "2.2%"},
      {"--summary", "--rounding", "nearest"},
      {"--variable"},
      {"--variable", "--summary", "--rate-change", "6.1=2.5"},
      {"--product", "1=variable", "--summary", "--start", "2027.04"},
  };
  // The all row's columns that add up the slots'; months is the longest slot's.
  const std::vector<std::string> summed = {"amount",           "first_monthly", "first_bonus",
                                           "first_year_total", "total_paid",    "total_interest",
                                           "interest_saved",   "fees",          "total_cost"};
  for (const std::vector<std::string>& mode : modes) {
    std::string what;
    for (const std::string& a : mode) what += " " + a;
    const cli_test::Run whole = cli_test::run_tool(joined(joined({plan}, mode), named_prepayments()));
    ASSERT_EQ(whole.status, 0) << what << ": " << whole.err;
    const std::vector<std::string> rows = lines_of(whole.out);
    const bool summary = rows.at(0).rfind("plan,", 0) == 0;

    // Slot by slot, each slot's rows with its prepayments alone.
    std::vector<std::string> slots_rows = {rows.at(0)};
    for (const auto& [slot, given] : kPrepaid) {
      std::vector<std::string> alone = joined({plan, "--slot", std::to_string(slot)}, mode);
      for (const std::string& p : given) alone.insert(alone.end(), {"--prepay", p});
      const cli_test::Run one = cli_test::run_tool(alone);
      ASSERT_EQ(one.status, 0) << what << " slot " << slot << ": " << one.err;
      const std::vector<std::string> its = lines_of(one.out);
      ASSERT_GE(its.size(), 2u);
      EXPECT_EQ(its.at(0), rows.at(0)) << what;
      // A summary's all row of one slot is that slot's.
      slots_rows.insert(slots_rows.end(), its.begin() + 1, summary ? its.end() - 1 : its.end());
      // --slot N shows slot N of the whole plan, its prepayments its own.
      const cli_test::Run shown =
          cli_test::run_tool(joined(joined({plan, "--slot", std::to_string(slot)}, mode), named_prepayments()));
      EXPECT_EQ(shown.out, one.out) << what << " --slot " << slot;
    }
    if (!summary) {
      EXPECT_EQ(rows, slots_rows) << what;
      continue;
    }
    ASSERT_EQ(rows.size(), slots_rows.size() + 1) << what;
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.end() - 1), slots_rows) << what;
    const std::vector<std::string> header = fields_of(rows.at(0));
    const std::vector<std::string> all = fields_of(rows.back());
    ASSERT_EQ(all.at(1), "all") << what;
    for (size_t c = 0; c < header.size(); ++c) {
      const bool adds = std::find(summed.begin(), summed.end(), header[c]) != summed.end();
      if (!adds && header[c] != "months") continue;
      long long sum = 0;
      for (size_t r = 1; r + 1 < rows.size(); ++r) {
        const long long v = std::stoll(fields_of(rows[r]).at(c));
        sum = adds ? sum + v : std::max(sum, v);
      }
      EXPECT_EQ(std::stoll(all.at(c)), sum) << what << ": " << header[c];
    }
  }
}

TEST_F(SlotPrepay, AJsonPlansLoansPrepaymentsAreTheNamedPrepayments) {
  const std::string plan = pair_plan();
  // The command line's prepayments go on their loans; the plan read back gives the same rows.
  const std::string json = (dir_ / "pair.json").string();
  const cli_test::Run converted = cli_test::run_tool(joined({"--convert", json, plan}, named_prepayments()));
  ASSERT_EQ(converted.status, 0) << converted.err;
  std::ifstream in(json, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(text.find("\"prepayments\": [\"5.1=300万\", \"12.7=200万:reduce\"]"), std::string::npos) << text;
  EXPECT_NE(text.find("\"prepayments\": [\"3.6=100万\"]"), std::string::npos) << text;
  EXPECT_NE(text.find("\"prepayments\": [\"2.3=50万\", \"2.9=50万\"]"), std::string::npos) << text;
  EXPECT_EQ(text.find("\n  \"prepayments\""), std::string::npos) << "none of the plan's own: " << text;
  for (const std::vector<std::string>& mode :
       std::vector<std::vector<std::string>>{{}, {"--variable", "--monthly", "3"}}) {
    const cli_test::Run given = cli_test::run_tool(joined(joined({plan}, mode), named_prepayments()));
    const cli_test::Run read = cli_test::run_tool(joined({json}, mode));
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, given.out);
  }
  // And the command line's prepayments replace all of them.
  const cli_test::Run replaced = cli_test::run_tool({json, "--summary", "--prepay", "2:3.6=100万"});
  const cli_test::Run only = cli_test::run_tool({plan, "--summary", "--prepay", "2:3.6=100万"});
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(lines_of(replaced.out).back().substr(json.size()), lines_of(only.out).back().substr(plan.size()));
}

TEST_F(SlotPrepay, RefusesASlotNotInUseAYearBeyondItsTermAndTwoInOneInstalment) {
  const std::string plan = pair_plan();
  struct Case {
    std::vector<std::string> prepay;
    std::string message;
  };
  const Case cases[] = {
      {{"3:5.1=100万"}, plan + ": --prepay 3:5.1=100万: slot 3 is not in use"},
      {{"1:5.1=100万", "2:21.1=100万"},
       plan + ": --prepay 2:21.1=100万: year 21 is outside the term of 20 years of slot 2"},
      {{"4:11.1=100万"}, plan + ": --prepay 4:11.1=100万: year 11 is outside the term of 10 years of slot 4"},
      {{"2:3.6=1万", "1:3.6=1万", "2:3.6=2万:reduce"},
       "--prepay 2:3.6=1万 and --prepay 2:3.6=2万:reduce: two prepayments in month 6 of year 3 of slot 2"},
      {{"1:2.2=1万", "4:2.2=1万", "4:2.5=1万"},
       plan + ": --prepay 4:2.2=1万 and --prepay 4:2.5=1万: two prepayments with bonus instalment 1 of year 2 (slot 4 "
              "has no monthly part)"},
      {{"1:5.1=1万", "3.1=1万"},
       "--prepay 1:5.1=1万 and --prepay 3.1=1万: give every prepayment its slot (SLOT:YEAR.MONTH=AMOUNT) or none"},
      {{"6:5.1=1万"}, "--prepay 6:5.1=1万: slot '6' is not 1 to 5"},
      {{"x:5.1=1万"}, "--prepay x:5.1=1万: slot 'x' is not 1 to 5"},
      {{"1:5.13=1万"}, "--prepay 1:5.13=1万: month 13 is not 1 to 12"},
      {{"1:5.1=0"}, "--prepay 1:5.1=0: amount 0 is not above 0"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {plan, "--summary"};
    for (const std::string& p : c.prepay) args.insert(args.end(), {"--prepay", p});
    const cli_test::Run r = cli_test::run_tool(args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_EQ(r.err, "loan-schedule: " + c.message + "\n");
  }
  // One prepayment in each half-year of a slot without a monthly part, and one each of two slots in one month.
  EXPECT_EQ(cli_test::run_tool({plan, "--prepay", "4:2.6=1万", "--prepay", "4:2.7=1万"}).status, 0);
  EXPECT_EQ(cli_test::run_tool({plan, "--prepay", "1:2.6=1万", "--prepay", "2:2.6=1万"}).status, 0);
}

}  // namespace
