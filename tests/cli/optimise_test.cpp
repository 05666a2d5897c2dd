// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule --optimise: its rows, the best plan written and run alone through the ordinary band and
// credit giving the same figures, the same bytes on any number of threads, and its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "plan/json.h"
#include "tool_fixture.h"

namespace {

// In the test's process, the shipped tables given as files (the installed ones lie beside the program, not
// beside the test).
cli_test::Run run_tool(std::vector<std::string> args) {
  const auto has = [&args](const char* name) { return std::find(args.begin(), args.end(), name) != args.end(); };
  args.insert(args.end(), {"--lenders", LOAN_SOURCE_DIR "/data/lenders.csv"});
  if (has("--band")) {
    args.insert(args.end(), {"--rate-history", LOAN_SOURCE_DIR "/data/rate_history.csv", "--band-model",
                             LOAN_SOURCE_DIR "/data/band_model.csv"});
  }
  if (has("--tax-credit")) args.insert(args.end(), {"--credit-table", LOAN_SOURCE_DIR "/data/tax_credit.csv"});
  return cli_test::run_tool(args);
}

using cli_test::fields_of;
using cli_test::lines_of;

// The field of a column named in the header.
std::string field(const std::vector<std::string>& lines, size_t row, const std::string& column) {
  const std::vector<std::string> header = fields_of(lines.at(0));
  const auto at = std::find(header.begin(), header.end(), column);
  if (at == header.end()) return "(no column " + column + ")";
  return fields_of(lines.at(row)).at(static_cast<size_t>(at - header.begin()));
}

// A household of 600万 borrowing 4,000万 from みずほ銀行 alone or with half at 【フラット35】, over 200
// paths of the band, held to 33 % of the income on 90 % of the paths, with the tax credit of a 認定住宅.
std::vector<std::string> search_args() {
  return {"--optimise",
          "--need",
          "4000",
          "--income",
          "600",
          "--candidate",
          "みずほ銀行=0.775",
          "--candidate",
          "【フラット35】=1.9",
          "--terms",
          "25,30,35",
          "--fixed-shares",
          "0,50",
          "--bonus-shares",
          "0,20",
          "--band",
          "--paths",
          "200",
          "--seed",
          "3",
          "--burden-limit",
          "33",
          "--start",
          "2026.04",
          "--tax-credit",
          "--house",
          "certified"};
}

class OptimiseTool : public cli_test::ToolTest {};

// The best plan's row (row 1 of a search of search_args()) against its plan file run alone: `plan` the file
// and the options it needs, `band` those of the band; through the band (its burden and 90th percentile) and
// the credit. The total: every instalment over the path, plus みずほ銀行's fee (2.2 % and 33,000 yen of its
// part, `mizuho` yen), less the credit.
void expect_figures_alone(const std::vector<std::string>& rows, const std::vector<std::string>& plan,
                          const std::vector<std::string>& band_options, int64_t mizuho) {
  std::vector<std::string> band = plan;
  band.insert(band.end(), {"--band", "--summary", "--percentiles", "90"});
  band.insert(band.end(), band_options.begin(), band_options.end());
  const cli_test::Run alone = run_tool(band);
  ASSERT_EQ(alone.status, 0) << alone.err;
  const std::vector<std::string> band_rows = lines_of(alone.out);
  std::vector<std::string> credit = plan;
  credit.insert(credit.end(), {"--tax-credit", "--summary", "--house", "certified"});
  const cli_test::Run credited = run_tool(credit);
  ASSERT_EQ(credited.status, 0) << credited.err;
  const std::vector<std::string> credit_rows = lines_of(credited.out);
  const std::string credit_total = field(credit_rows, credit_rows.size() - 1, "tax_credit_total");

  EXPECT_EQ(field(rows, 1, "peak_burden_p90"), field(band_rows, 1, "peak_burden_p90"));
  EXPECT_EQ(field(rows, 1, "share_over_limit"), field(band_rows, 1, "share_over_limit"));
  EXPECT_EQ(field(rows, 1, "tax_credit_total"), credit_total);
  EXPECT_NE(credit_total, "0") << "a credit that shows in the total";
  const int64_t fees = mizuho * 22 / 1000 + 33'000;
  EXPECT_EQ(std::stoll(field(rows, 1, "total_p90")),
            std::stoll(field(band_rows, 1, "total_p90")) + fees - std::stoll(credit_total));
}

TEST_F(OptimiseTool, TheBestPlanRunAloneGivesItsFigures) {
  std::vector<std::string> args = search_args();
  const std::string best = (dir_ / "best.LON").string();
  args.insert(args.end(), {"--write-best", best});
  const cli_test::Run r = run_tool(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines_of(r.out);
  EXPECT_EQ(rows.at(0),
            "rank,candidate,product,candidate_2,product_2,term,bonus_share,fixed_share,prepay_year,prepay_amount,"
            "total_mean,total_p90,peak_burden_p90,share_over_limit,tax_credit_total,binding");
  ASSERT_GE(rows.size(), 3u) << r.out;
  EXPECT_EQ(field(rows, 1, "rank"), "1");
  ASSERT_TRUE(std::filesystem::exists(best));

  // The plan's loans as slots 1 and 2 of the file, each lent as its row sells it.
  const bool split = field(rows, 1, "fixed_share") == "50";
  std::vector<std::string> lent = {best, "--lender", "1=" + field(rows, 1, "candidate")};
  if (split) lent.insert(lent.end(), {"--lender", "2=" + field(rows, 1, "candidate_2")});
  // The run's settings, which a .LON does not hold.
  lent.insert(lent.end(), {"--income", "600", "--start", "2026.04"});
  expect_figures_alone(rows, lent, {"--paths", "200", "--seed", "3", "--burden-limit", "33"},
                       split ? 20'000'000 : 40'000'000);
}

TEST_F(OptimiseTool, NamedScenariosArePathsOfTheSet) {
  // Today's rates and the policy rate rising 0.25 % a year: two paths, the total's mean and 90th
  // percentile (the dearer) of the best plan those of its --scenario summary rows, with the fee.
  const std::string best = (dir_ / "best.LON").string();
  const cli_test::Run r = run_tool({"--optimise",
                                    "--need",
                                    "4000",
                                    "--income",
                                    "600",
                                    "--candidate",
                                    "みずほ銀行=0.775",
                                    "--candidate",
                                    "【フラット35】=1.9",
                                    "--terms",
                                    "25,30,35",
                                    "--fixed-shares",
                                    "0,50",
                                    "--scenario",
                                    "flat",
                                    "--scenario",
                                    "steps:+0.25/1y",
                                    "--risk",
                                    "50",
                                    "--write-best",
                                    best});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines_of(r.out);
  ASSERT_EQ(field(rows, 1, "fixed_share"), "50") << r.out;
  const cli_test::Run alone = run_tool({best, "--lender", "1=みずほ銀行", "--lender", "2=【フラット35】", "--summary",
                                        "--scenario", "flat", "--scenario", "steps:+0.25/1y"});
  ASSERT_EQ(alone.status, 0) << alone.err;
  const std::vector<std::string> summary = lines_of(alone.out);
  ASSERT_EQ(summary.size(), 7u) << alone.out;
  ASSERT_EQ(field(summary, 3, "slot"), "all");
  ASSERT_EQ(field(summary, 6, "slot"), "all");
  const int64_t fee = 20'000'000 * 22 / 1000 + 33'000;
  const int64_t flat = std::stoll(field(summary, 3, "total_paid")) + fee;
  const int64_t steps = std::stoll(field(summary, 6, "total_paid")) + fee;
  EXPECT_EQ(field(rows, 1, "total_mean"), std::to_string((flat + steps + 1) / 2));
  EXPECT_EQ(field(rows, 1, "total_p90"), std::to_string(std::max(flat, steps)));
  EXPECT_EQ(field(rows, 1, "share_over_limit"), "0.5");
}

TEST_F(OptimiseTool, GivesTheSameBytesOnAnyNumberOfThreads) {
  std::vector<std::string> one = search_args(), three = search_args();
  one.insert(one.end(), {"--jobs", "1", "--top", "8"});
  three.insert(three.end(), {"--jobs", "3", "--top", "8"});
  const cli_test::Run a = run_tool(one);
  const cli_test::Run b = run_tool(three);
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(lines_of(a.out).size(), 1u + 7) << "the 7 plans of the 12 that meet the limits";
  EXPECT_EQ(a.out, b.out);
}

TEST_F(OptimiseTool, TwoBorrowersIncomesAreTheHouseholdsIncome) {
  // A household of 600万 as one income, and as two borrowers of 400万 and 200万 (収入合算).
  const std::vector<std::string> search = {"--optimise",
                                           "--need",
                                           "4000",
                                           "--candidate",
                                           "みずほ銀行=0.775",
                                           "--candidate",
                                           "【フラット35】=1.9",
                                           "--terms",
                                           "25,30,35",
                                           "--fixed-shares",
                                           "0,50",
                                           "--band",
                                           "--paths",
                                           "100",
                                           "--top",
                                           "3"};
  std::vector<std::string> one = search, two = search;
  one.insert(one.end(), {"--income", "600"});
  two.insert(two.end(), {"--borrower", "1=夫:400", "--borrower", "2=妻:200"});
  const cli_test::Run a = run_tool(one);
  const cli_test::Run b = run_tool(two);
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(lines_of(a.out).size(), 4u);
  EXPECT_EQ(a.out, b.out);
}

TEST_F(OptimiseTool, ATopAboveThePlansThatMeetTheLimitsListsThemAll) {
  std::vector<std::string> args = search_args();
  args.insert(args.end(), {"--top", "1000"});
  const cli_test::Run r = run_tool(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const size_t rows = lines_of(r.out).size() - 1;
  EXPECT_GT(rows, 5u);
  EXPECT_LT(rows, 3u * 2 * 2) << "some plans of the 12 are held back by the limits";
}

TEST_F(OptimiseTool, RefusesWhatLeavesNoPlanNamingTheConstraint) {
  struct Case {
    std::vector<std::string> change;  // options added to the search's
    std::string message;              // the start of the line on standard error after "loan-schedule: "
  };
  const std::vector<Case> cases = {
      {{"--terms", "30-20"}, "--terms 30-20: 30-20 is an empty range"},
      {{"--need", "20000"},
       "--need 20000万: no plan passes the lenders' screening (the first refused: screening at 3.5 %); on this "
       "income a candidate lends at most"},
      {{"--risk", "0", "--burden-limit", "5"}, "no plan meets the limits: burden p100 at 5 %"},
      {{"--age", "70"}, "--terms 25,30,35: no term ends by the end age (--age 70 leaves 10 years"},
      {{"--candidate", "ソニー銀行"}, "--candidate ソニー銀行: the row gives no rate today"},
      {{"--candidate", "無い銀行=1"}, "--candidate 無い銀行=1: "},
      {{"--monthly", "3"}, "--monthly cannot be used with --optimise"},
      {{"--prepay-years", "5-10"}, "--prepay-years needs --savings"},
      {{"PLAN.LON"}, "--optimise reads no plan file"},
      {{"--paths", "0"}, "--paths takes a number of paths from 1 to 100000"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = search_args();
    // --need and --burden-limit given again hold over the first.
    args.insert(args.end(), c.change.begin(), c.change.end());
    const cli_test::Run r = run_tool(args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_EQ(r.err.rfind("loan-schedule: " + c.message, 0), 0u) << r.err;
  }
  // Without candidates, the confirmed rows: none gives its rate today.
  const cli_test::Run rows = run_tool({"--optimise", "--need", "4000", "--income", "600"});
  EXPECT_EQ(rows.status, 2);
  EXPECT_NE(rows.err.find("no confirmed row of the lenders' table gives its rate today"), std::string::npos)
      << rows.err;
  const cli_test::Run alone = cli_test::run_tool({"PLAN.LON", "--need", "4000"});
  EXPECT_EQ(alone.err, "loan-schedule: --need is used only with --optimise\n");
  const cli_test::Run fixed = run_tool({"--optimise", "--need", "4000", "--income", "600", "--candidate",
                                        "みずほ銀行=0.775", "--fixed-shares", "0-100/50"});
  EXPECT_EQ(fixed.err, "loan-schedule: --fixed-shares 0-100/50: a share of 50 needs a candidate sold fixed\n");
}

TEST_F(OptimiseTool, WritesTheBestPlanOnlyWhenTheRecordHoldsIt) {
  std::vector<std::string> args = search_args();
  const std::string best = (dir_ / "best.LON").string();
  args.insert(args.end(), {"--savings", "300", "--prepay-years", "5", "--write-best", best});
  const cli_test::Run r = run_tool(args);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "loan-schedule: --write-best " + best +
                       ": the plan prepays in year 5, which a .LON record does not hold (the JSON plan does)\n");
  EXPECT_FALSE(std::filesystem::exists(best));
}

TEST_F(OptimiseTool, ABestPlanWithAPrepaymentGoesToAJsonPlanWhole) {
  // One part (no fixed share), the savings prepaid in year 5: the JSON plan holds the loan, its row, the
  // prepayment and the run's settings, and run alone through the band and the credit gives the row's figures.
  std::vector<std::string> args = search_args();
  const std::string best = (dir_ / "best.json").string();
  args.insert(args.end(), {"--fixed-shares", "0", "--savings", "300", "--prepay-years", "5", "--write-best", best});
  const cli_test::Run r = run_tool(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines_of(r.out);
  ASSERT_EQ(field(rows, 1, "prepay_year"), "5") << r.out;
  std::ifstream in(best, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  const platform::Result<plan::Json> doc = plan::parse_json(text);
  ASSERT_TRUE(doc) << text;
  const plan::Json& loan = doc->find("loans")->items.at(0);
  EXPECT_EQ(loan.find("lender")->text, field(rows, 1, "candidate") + ":" + field(rows, 1, "product"));
  EXPECT_EQ(plan::json_text(*loan.find("amount")), "4000");
  ASSERT_NE(loan.find("prepayments"), nullptr) << text;
  EXPECT_EQ(plan::json_text(*loan.find("prepayments")), "[\"5.1=3000000\"]");
  EXPECT_EQ(doc->find("optimise"), nullptr) << "the search's settings are not the plan's";

  // The plan holds the run's settings: nothing else is given.
  expect_figures_alone(rows, {best}, {}, 40'000'000);
}

TEST_F(OptimiseTool, ABestPlanOfTwoPartsWithAPrepaymentRunsWhole) {
  // Half at 【フラット35】, the savings prepaid in year 5 on the part lent at the higher rate today (the fixed one,
  // loan 2): the plan written runs whole, each loan with its own prepayments, and gives the row's figures.
  std::vector<std::string> args = search_args();
  const std::string best = (dir_ / "best.json").string();
  args.insert(args.end(), {"--fixed-shares", "50", "--savings", "300", "--prepay-years", "5", "--write-best", best});
  const cli_test::Run r = run_tool(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines_of(r.out);
  ASSERT_EQ(field(rows, 1, "fixed_share"), "50") << r.out;
  ASSERT_EQ(field(rows, 1, "prepay_year"), "5") << r.out;
  ASSERT_EQ(field(rows, 1, "candidate_2"), "【フラット35】") << r.out;
  std::ifstream in(best, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  const platform::Result<plan::Json> doc = plan::parse_json(text);
  ASSERT_TRUE(doc) << text;
  const plan::Json& loans = *doc->find("loans");
  ASSERT_EQ(loans.items.size(), 2u) << text;
  EXPECT_EQ(loans.items[0].find("prepayments"), nullptr) << text;
  ASSERT_NE(loans.items[1].find("prepayments"), nullptr) << text;
  EXPECT_EQ(plan::json_text(*loans.items[1].find("prepayments")), "[\"5.1=3000000\"]");
  EXPECT_EQ(doc->find("prepayments"), nullptr) << text;

  expect_figures_alone(rows, {best}, {}, 20'000'000);
}

TEST_F(OptimiseTool, AJsonPlansSettingsAreTheSearchsOptions) {
  // The search's options in the plan's optimise section, the others where the plan keeps them: the
  // same rows as the command line's; the command line wins; the plan's loans and their rows are not
  // searched, and a .LON gives no settings.
  const std::string plan = file("S.json", R"({"format":"loan-plan","version":1,
    "loans":[{"category":4,"amount":3000,"term":35,"stages":[{"years":35,"rate":1.2}],"lender":"ソニー銀行"}],
    "income":"600","start":"2026.04","band":{"paths":"200","seed":"3","burden_limit":"33"},
    "tax":{"house":"certified"},
    "optimise":{"need":"4000","candidate":["みずほ銀行=0.775","【フラット35】=1.9"],"terms":"25,30,35",
                "fixed_shares":"0,50","bonus_shares":"0,20","top":3}})");
  std::vector<std::string> given = search_args();
  given.insert(given.end(), {"--top", "3"});
  const cli_test::Run expected = run_tool(given);
  ASSERT_EQ(expected.status, 0) << expected.err;
  const cli_test::Run mine = run_tool({plan, "--optimise", "--band", "--tax-credit"});
  ASSERT_EQ(mine.status, 0) << mine.err;
  EXPECT_EQ(mine.out, expected.out);
  const cli_test::Run one = run_tool({plan, "--optimise", "--band", "--tax-credit", "--top", "1"});
  EXPECT_EQ(lines_of(one.out).size(), 2u) << one.out;
  // Without --optimise the search's settings are left out: the plan's own rows, whatever its section says.
  const std::string asks = file("A.json", R"({"format":"loan-plan","version":1,
    "loans":[{"category":4,"amount":3000,"term":35,"stages":[{"years":35,"rate":1.2}]}],
    "optimise":{"optimise":true,"need":"4000","terms":"25"}})");
  const cli_test::Run rows = cli_test::run_tool({asks});
  ASSERT_EQ(rows.status, 0) << rows.err;
  EXPECT_EQ(rows.out.rfind("slot,year,payment,", 0), 0u) << rows.out;
  const std::string lon = plan_of("P.LON", {{0, calc_test::Loan{.term = 35, .monthly = 3000}}});
  const cli_test::Run refused = run_tool({lon, "--optimise", "--need", "4000", "--income", "600"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "loan-schedule: --optimise reads no plan file but a JSON plan's settings, and '" + lon +
                             "' is no JSON plan\n");
}

TEST_F(OptimiseTool, AllowNoneGivesARowSayingWhatLeftNoPlan) {
  std::vector<std::string> args = search_args();
  args.insert(args.end(), {"--risk", "0", "--burden-limit", "5", "--allow-none"});
  const cli_test::Run r = run_tool(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> rows = lines_of(r.out);
  ASSERT_EQ(rows.size(), 2u) << r.out;
  EXPECT_EQ(rows[1].rfind(",,,,,,,,,,,,,,,no plan meets the limits: burden p100 at 5 %", 0), 0u) << rows[1];
  args.push_back("--json");
  const cli_test::Run json = run_tool(args);
  ASSERT_EQ(json.status, 0) << json.err;
  const platform::Result<plan::Json> doc = plan::parse_json(json.out);
  ASSERT_TRUE(doc) << json.out;
  const plan::Json& row = doc->find("tables")->find("optimise")->items.at(0);
  EXPECT_EQ(plan::json_text(*row.find("rank")), "null");
  EXPECT_EQ(row.find("binding")->text.rfind("no plan meets the limits", 0), 0u);
  EXPECT_EQ(plan::json_text(*doc->find("errors")), "[]");
}

TEST_F(OptimiseTool, EachJsonRowHoldsItsPlanAsTheBestIsWritten) {
  // With --json each row holds the JSON plan of its rank (the best's the plan --write-best writes), its
  // prepayment on the part lent at the higher rate today; run alone, the plan gives the row's burden
  // figures. The CSV has no such column.
  for (const std::string shares : {"0", "50"}) {
    SCOPED_TRACE("fixed shares " + shares);
    std::vector<std::string> args = search_args();
    const std::string best = (dir_ / ("best" + shares + ".json")).string();
    args.insert(args.end(), {"--fixed-shares", shares, "--savings", "300", "--prepay-years", "5,10", "--top", "3",
                             "--write-best", best});
    const cli_test::Run csv = run_tool(args);
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(lines_of(csv.out).at(0).find("plan"), std::string::npos);
    args.push_back("--json");
    const cli_test::Run r = run_tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const platform::Result<plan::Json> doc = plan::parse_json(r.out);
    ASSERT_TRUE(doc) << r.out;
    const std::vector<plan::Json>& rows = doc->find("tables")->find("optimise")->items;
    ASSERT_EQ(rows.size(), 3u);
    std::ifstream in(best, std::ios::binary);
    const platform::Result<plan::Json> written = plan::parse_json(std::string{std::istreambuf_iterator<char>(in), {}});
    ASSERT_TRUE(written);
    ASSERT_NE(rows[0].find("plan"), nullptr);
    EXPECT_EQ(plan::json_text(*rows[0].find("plan")), plan::json_text(*written));
    for (size_t n = 0; n < rows.size(); ++n) {
      const plan::Json& row = rows[n];
      ASSERT_NE(row.find("plan"), nullptr);
      const plan::Json& plan = *row.find("plan");
      ASSERT_EQ(plan.kind, plan::Json::object);
      const std::vector<plan::Json>& loans = plan.find("loans")->items;
      ASSERT_EQ(loans.size(), shares == "50" ? 2u : 1u);
      EXPECT_EQ(plan::json_text(*loans.at(0).find("term")), plan::json_text(*row.find("term")));
      const plan::Json* prepaid = loans.back().find("prepayments");
      ASSERT_NE(prepaid, nullptr) << plan::json_text(plan);
      EXPECT_EQ(prepaid->items.at(0).text,
                plan::json_text(*row.find("prepay_year")) + ".1=" + plan::json_text(*row.find("prepay_amount")));
      const cli_test::Run ran = run_tool({file("rank" + std::to_string(n + 1) + ".json", plan::json_text(plan)),
                                          "--band", "--summary", "--percentiles", "90"});
      ASSERT_EQ(ran.status, 0) << ran.err;
      const std::vector<std::string> band = lines_of(ran.out);
      EXPECT_EQ(plan::json_text(*row.find("peak_burden_p90")), field(band, band.size() - 1, "peak_burden_p90"));
    }
  }
}

}  // namespace
