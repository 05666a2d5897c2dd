// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule --json: every family of rows holds what the CSV holds (one row writer), yen as whole
// numbers; every refusal is an error with its option, field, code and limit; a JSON plan's settings
// are options, the command line's winning; --convert both ways.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plan/csv.h"
#include "plan/json.h"
#include "support/plan_fixture.h"
#include "tool_fixture.h"

namespace {

using calc_test::Loan;
using cli_test::Run;
using cli_test::run_tool;

const std::string kTables[] = {
    "--credit-table", LOAN_SOURCE_DIR "/data/tax_credit.csv",   "--lenders",    LOAN_SOURCE_DIR "/data/lenders.csv",
    "--rate-history", LOAN_SOURCE_DIR "/data/rate_history.csv", "--band-model", LOAN_SOURCE_DIR "/data/band_model.csv"};

// The tables a run reads, as files (the installed ones lie beside the program, not the test).
std::vector<std::string> with_tables(std::vector<std::string> args) {
  const auto has = [&](const std::string& name) { return std::find(args.begin(), args.end(), name) != args.end(); };
  const bool credit = has("--tax-credit"), lenders = has("--lender") || has("--optimise"), band = has("--band"),
             history = band || has("--scenario");
  for (size_t i = 0; i < std::size(kTables); i += 2) {
    const bool wanted = (i == 0 && credit) || (i == 2 && lenders) || (i == 4 && history) || (i == 6 && band);
    if (wanted) args.insert(args.end(), {kTables[i], kTables[i + 1]});
  }
  return args;
}

plan::Json document(const cli_test::Run& r) {
  const platform::Result<plan::Json> doc = plan::parse_json(r.out);
  EXPECT_TRUE(doc) << doc.reason() << "\n" << r.out;
  return doc ? *doc : plan::Json{};
}

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class JsonOutput : public cli_test::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    a_ = plan_of("A.LON",
                 {{0, Loan{.term = 35, .monthly = 2400, .bonus = 600, .len = {10, 25, 0}, .rate = {1.2, 1.8, 0}}}});
    b_ = plan_of("B,2.LON", {{0, Loan{.term = 20, .monthly = 1000, .len = {20, 0, 0}, .rate = {1.5, 0, 0}}},
                             {2, Loan{.method = 2, .term = 15, .monthly = 500, .len = {15, 0, 0}, .rate = {2, 0, 0}}}});
  }
  std::string a_, b_;
};

struct Family {
  std::vector<std::string> args;  // after the plan files, or none for the borrowable amount
  std::string family;
};

// Each CSV family and the --json document of the same run: the same columns in the same order,
// the same rows, each field the CSV's (a number as its text, an empty field as null, a text
// unquoted); every figure of yen a whole number.
TEST_F(JsonOutput, EveryFamilyHoldsTheCsvsRowsWithYenAsWholeNumbers) {
  const Family cases[] = {
      {{"A"}, "yearly"},
      {{"A", "--monthly", "2", "--start", "2027.04"}, "monthly"},
      {{"A", "B", "--summary", "--income", "600"}, "summary"},
      {{"A", "--summary", "--fee", "2.2%", "--guarantee", "+0.2", "--borrower", "1=山田:500"}, "summary"},
      {{"A", "--slot", "1", "--prepay", "2.1=100万:reduce", "--summary"}, "summary"},
      {{"B", "--variable", "--rate-change", "3.1=2.5", "--monthly", "3"}, "monthly"},
      {{"A", "--lender", "1=ソニー銀行:variable", "--summary", "--start", "2027.04"}, "summary"},
      {{"A", "--tax-credit", "--start", "2025.04", "--income", "600", "--floor-area", "45.5"}, "tax_credit"},
      {{"A", "B", "--refinance", "2030.04", "--new-rate", "0.9", "--start", "2025.04"}, "refinance"},
      {{"A", "--variable", "--scenario", "flat", "--scenario", "steps:+0.25/1y", "--summary"}, "summary"},
      {{"A", "B", "--variable", "--band", "--paths", "30"}, "band"},
      {{"A", "--variable", "--band", "--paths", "30", "--summary", "--income", "600", "--burden-limit", "25"},
       "band_summary"},
      {{"A", "--variable", "--band", "--paths", "30", "--monthly", "3"}, "band_monthly"},
      {{"A", "--variable", "--scenario", "flat", "--tax-credit", "--start", "2025.04", "--income", "600"},
       "tax_credit"},
      {{"--borrowable", "600", "--ratio", "auto", "--rate", "1.5", "--years", "35"}, "borrowable"},
      {{"--optimise",
        "--need",
        "4000",
        "--income",
        "600",
        "--candidate",
        "みずほ銀行=0.775",
        "--candidate",
        "【フラット35】=1.9",
        "--terms",
        "25,30",
        "--fixed-shares",
        "0,50",
        "--savings",
        "300",
        "--prepay-years",
        "5",
        "--band",
        "--paths",
        "30",
        "--top",
        "6"},
       "optimise"},
  };
  for (const Family& c : cases) {
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(a == "A" ? a_ : a == "B" ? b_ : a);
    args = with_tables(args);
    const cli_test::Run csv = run_tool(args);
    ASSERT_EQ(csv.status, 0) << c.family << ": " << csv.err;
    args.push_back("--json");
    const cli_test::Run json = run_tool(args);
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.err, "");
    const plan::Json doc = document(json);
    ASSERT_EQ(doc.kind, plan::Json::object);
    EXPECT_EQ(plan::json_text(*doc.find("format")), "\"loan-result\"");
    EXPECT_EQ(plan::json_text(*doc.find("version")), "1");
    EXPECT_EQ(plan::json_text(*doc.find("status")), "0");
    EXPECT_EQ(plan::json_text(*doc.find("errors")), "[]");
    const plan::Json& tables = *doc.find("tables");
    ASSERT_EQ(tables.members.size(), 1u) << json.out;
    EXPECT_EQ(tables.members[0].name, c.family);
    const std::vector<plan::Json>& rows = tables.members[0].value.items;

    const std::vector<plan::CsvLine> lines = plan::csv_lines(csv.out);
    ASSERT_EQ(rows.size() + 1, lines.size()) << c.family;
    const std::vector<std::string> header = *plan::csv_fields(lines[0].text);
    int yen_fields = 0;
    for (size_t n = 0; n < rows.size(); ++n) {
      const std::vector<std::string> fields = *plan::csv_fields(lines[n + 1].text);
      // An optimiser's row also holds its plan as a JSON plan, after the CSV's columns (docs/plan-json.md).
      const size_t extra = c.family == "optimise" ? 1 : 0;
      ASSERT_EQ(rows[n].members.size(), header.size() + extra) << c.family << " row " << n;
      if (extra != 0) {
        EXPECT_EQ(rows[n].members.back().name, "plan");
        EXPECT_EQ(rows[n].members.back().value.kind, plan::Json::object);
      }
      for (size_t k = 0; k < header.size(); ++k) {
        const auto& [name, value] = rows[n].members[k];
        EXPECT_EQ(name, header[k]);
        const std::string as_csv = value.kind == plan::Json::null ? "" : value.text;
        EXPECT_EQ(as_csv, fields[k]) << c.family << " row " << n << " " << name;
        EXPECT_TRUE(value.kind == plan::Json::null || value.kind == plan::Json::number ||
                    value.kind == plan::Json::string);
        // The yen figures of every family: whole numbers, never texts.
        for (const char* yen : {"payment", "balance", "total_paid", "total_interest", "credit", "saving", "amount",
                                "first_monthly", "payment_p50", "total_p90", "fees", "total_mean", "prepay_amount"}) {
          if (name != yen) continue;
          EXPECT_EQ(value.kind, plan::Json::number) << c.family << " " << name;
          EXPECT_EQ(value.text.find_first_not_of("-0123456789"), std::string::npos) << name << " " << value.text;
          ++yen_fields;
        }
        // The text columns are strings even when they read as numbers ("1", the slot of a summary).
        if (name == "plan" || name == "scenario" || (name == "slot" && c.family == "summary") || name == "date" ||
            name == "candidate" || name == "binding") {
          EXPECT_EQ(value.kind, plan::Json::string) << c.family << " " << name;
        }
      }
    }
    EXPECT_GT(yen_fields, 0) << c.family;
  }
}

struct Refusal {
  std::vector<std::string> args;
  const char *option, *field, *code, *limit;  // nullptr: null
};

// Every refusal the tool prints is one error of the document: the message is standard error's line.
TEST_F(JsonOutput, EveryRefusalIsAnErrorWithItsOptionCodeAndLimit) {
  const std::string bad_term = file("T.json", R"({"format":"loan-plan","version":1,"loans":[
      {"category":4,"amount":3000,"term":40,"stages":[{"years":35,"rate":1.5}]}]})");
  const std::string bad_text = file("S.json", "{\"format\":\"loan-plan\",\n\"version\":1,,}");
  const std::string bad_income = file("I.json", R"({"format":"loan-plan","version":1,"loans":[
      {"category":4,"amount":3000,"term":35,"stages":[{"years":35,"rate":1.5}]}],"income":"6e2"})");
  const std::string two_prepaid = file("W.json", R"({"format":"loan-plan","version":1,"loans":[
      {"category":4,"amount":3000,"term":35,"stages":[{"years":35,"rate":1.5}]},
      {"category":4,"amount":1000,"term":20,"stages":[{"years":20,"rate":1.5}]}],"prepayments":["2.1=100万"]})");
  // Each loan's prepayments: the second of loan 2 beyond its term, or not a number; one of a slot not in use; a loan's
  // and the plan's together.
  const auto loan_prepaid = [&](const std::string& name, const std::string& second, const std::string& plans) {
    return file(name, R"({"format":"loan-plan","version":1,"loans":[
      {"category":4,"amount":3000,"term":35,"stages":[{"years":35,"rate":1.5}]},
      {"category":4,"amount":1000,"term":20,"stages":[{"years":20,"rate":1.5}],"prepayments":["3.1=1万",")" +
                          second + R"("]}])" + plans + "}");
  };
  const std::string beyond_term = loan_prepaid("L.json", "25.1=1万", "");
  const std::string not_a_number = loan_prepaid("N.json", "4.1=x", "");
  const std::string not_in_use = loan_prepaid("U.json", "4.1=1万", R"(,"prepayments":["3:1.1=1万"])");
  const std::string mixed = loan_prepaid("B.json", "4.1=1万", R"(,"prepayments":["1.1=1万"])");
  const std::string second_refused = file("R.json", R"({"format":"loan-plan","version":1,"loans":[
      {"category":4,"amount":3000,"term":35,"stages":[{"years":35,"rate":1.5}]}],"prepayments":["2.1=1万","3.1=x"]})");
  const std::string lenders = LOAN_SOURCE_DIR "/data/lenders.csv";
  const std::string search = file("O.json", R"({"format":"loan-plan","version":1,"loans":[
      {"category":4,"amount":3000,"term":35,"stages":[{"years":35,"rate":1.5}]}],"income":"600",
      "optimise":{"need":"4000","candidate":["みずほ銀行=0.775"],"terms":"30-20"}})");
  const Refusal cases[] = {
      {{"A", "--income", "abc", "--summary"},
       "--income",
       nullptr,
       "not_a_number",
       "an annual income in 万 above 0 and at most 100000000"},
      {{"A", "--slot", "9"}, "--slot", nullptr, "out_of_range", "a slot number 1 to 5"},
      {{"A", "--slot", "1.5"}, "--slot", nullptr, "not_whole", "a slot number 1 to 5"},
      {{"A", "--tax-credit", "--start", "2025.04", "--floor-area", "70.123"},
       "--floor-area",
       nullptr,
       "too_many_decimals",
       "2"},
      {{"A", "--rounding", "up"}, "--rounding", nullptr, "not_accepted", "truncate or nearest"},
      {{"A", "--paths", "10"}, "--paths", nullptr, "combination", nullptr},
      {{"A", "--frob"}, "--frob", nullptr, "unknown_option", nullptr},
      {{"A", "--monthly"}, "--monthly", nullptr, "needs_value", nullptr},
      {{"A", "--summary=1"}, "--summary", nullptr, "takes_no_value", nullptr},
      {{"NO.LON"}, nullptr, nullptr, "unreadable", nullptr},
      {{bad_term}, nullptr, "loans[0].term", "plan", nullptr},
      {{bad_text}, nullptr, nullptr, "json_syntax", nullptr},
      // Refused once the plan is read: the option its message names, and the setting that gave it.
      {{two_prepaid}, "--prepay", "prepayments[0]", "refused", nullptr},
      {{second_refused}, "--prepay", "prepayments[1]", "refused", nullptr},
      {{"A", "--prepay", "40.1=100万"}, "--prepay", nullptr, "refused", nullptr},
      {{beyond_term}, "--prepay", "loans[1].prepayments[1]", "refused", nullptr},
      {{not_a_number}, "--prepay", "loans[1].prepayments[1]", "refused", nullptr},
      {{not_in_use}, "--prepay", "prepayments[0]", "refused", nullptr},
      {{mixed}, "--prepay", "prepayments[0]", "refused", nullptr},
      // The search's refusals: of an option, of the plan's setting, of a grid that leaves no plan and of a
      // best plan a .LON cannot hold.
      {{"--optimise", "--need", "4000", "--income", "600", "--terms", "30-20", "--lenders", lenders},
       "--terms",
       nullptr,
       "out_of_range",
       "whole numbers 1 to 35 as N, A-B or A-B/STEP separated by commas"},
      {{search, "--optimise", "--lenders", lenders},
       "--terms",
       "optimise.terms",
       "out_of_range",
       "whole numbers 1 to 35 as N, A-B or A-B/STEP separated by commas"},
      {{"--optimise", "--need", "4000", "--income", "600", "--objective", "least", "--lenders", lenders},
       "--objective",
       nullptr,
       "not_accepted",
       "mean or p90"},
      {{"--optimise", "--need", "4000", "--income", "600", "--candidate", "ソニー銀行", "--lenders", lenders},
       "--candidate",
       nullptr,
       "no_rate",
       nullptr},
      {{"--optimise", "--need", "20000", "--income", "600", "--candidate", "みずほ銀行=0.775", "--lenders", lenders},
       "--need",
       nullptr,
       "no_plan",
       nullptr},
      {{"--optimise", "--need", "4000", "--income", "600", "--candidate", "みずほ銀行=0.775", "--savings", "300",
        "--prepay-years", "5", "--write-best", "best.LON", "--lenders", lenders},
       "--write-best",
       nullptr,
       "not_held",
       "prepayments"},
      {{bad_income, "--summary"},
       "--income",
       "income",
       "not_a_number",
       "an annual income in 万 above 0 and at most 100000000"},
  };
  const auto text_or_null = [](const char* t) { return t == nullptr ? std::string("null") : plan::json_string(t); };
  for (const Refusal& c : cases) {
    std::vector<std::string> args;
    args.push_back("--json");
    for (const std::string& a : c.args) args.push_back(a == "A" ? a_ : a);
    const cli_test::Run r = run_tool(args);
    EXPECT_EQ(r.status, 2) << c.code;
    const plan::Json doc = document(r);
    ASSERT_EQ(doc.kind, plan::Json::object) << r.out;
    EXPECT_EQ(plan::json_text(*doc.find("status")), "2");
    const std::vector<plan::Json>& errors = doc.find("errors")->items;
    ASSERT_EQ(errors.size(), 1u) << r.out;
    const plan::Json& e = errors[0];
    EXPECT_EQ(plan::json_text(*e.find("option")), text_or_null(c.option)) << r.out;
    EXPECT_EQ(plan::json_text(*e.find("field")), text_or_null(c.field)) << r.out;
    EXPECT_EQ(plan::json_text(*e.find("code")), text_or_null(c.code)) << r.out;
    EXPECT_EQ(plan::json_text(*e.find("limit")), text_or_null(c.limit)) << r.out;
    EXPECT_EQ("loan-schedule: " + e.find("message")->text + "\n", r.err);
  }
  // A bad JSON plan says where, as a plan that cannot be read; the others are still written.
  const cli_test::Run both = run_tool({bad_text, a_, "--json"});
  EXPECT_EQ(both.status, 2);
  EXPECT_EQ(both.err,
            "loan-schedule: " + bad_text + ": line 2, column 13: expected a member's name in quotes, found ','\n");
  EXPECT_NE(both.out.find("\"yearly\":["), std::string::npos);
}

// A JSON plan's settings are the options that say the same; the command line wins; a setting the
// run does not use is left out.
TEST_F(JsonOutput, ThePlansSettingsAreOptionsAndTheCommandLineWins) {
  const std::string loans = R"("loans":[{"category":4,"amount":2400,"term":35,"stages":[{"years":35,"rate":1.2}]}])";
  const std::string json = file("P.json", R"({"format":"loan-plan","version":1,)" + loans +
                                              R"(,"income":"600","start":"2027.04","band":{"paths":"20"}})");
  const std::string lon =
      plan_of("P.LON", {{0, Loan{.term = 35, .monthly = 2400, .len = {35, 0, 0}, .rate = {1.2, 0, 0}}}});
  // The plan's loans give the .LON's rows; its start and income are --start and --income.
  const cli_test::Run mine = run_tool({json, "--summary"});
  const cli_test::Run theirs = run_tool({lon, "--summary", "--income", "600", "--start", "2027.04"});
  ASSERT_EQ(mine.status, 0) << mine.err;
  // Only the plan column differs: the files' names.
  std::string expected = theirs.out;
  for (size_t at; (at = expected.find(lon)) != std::string::npos;) expected.replace(at, lon.size(), json);
  EXPECT_EQ(mine.out, expected);
  // The command line's income wins.
  std::string own = run_tool({lon, "--summary", "--income", "500", "--start", "2027.04"}).out;
  for (size_t at; (at = own.find(lon)) != std::string::npos;) own.replace(at, lon.size(), json);
  EXPECT_EQ(run_tool({json, "--summary", "--income", "500"}).out, own);
  // Yearly rows use neither the income nor the band's paths: left out, not refused.
  const cli_test::Run yearly = run_tool({json});
  EXPECT_EQ(yearly.status, 0) << yearly.err;
  EXPECT_EQ(yearly.out, run_tool({lon, "--start", "2027.04"}).out);
  // A setting that needs one left out is left out too: the band's burden limit needs the income.
  const std::string band =
      file("R.json", R"({"format":"loan-plan","version":1,)" + loans +
                         R"(,"income":"600","variable":true,"band":{"paths":"20","burden_limit":"25"},)"
                         R"("refinance":{"month":"2030.04","new_rate":"0.5"},"start":"2027.04"})");
  const cli_test::Run band_years = run_tool(with_tables({band, "--band"}));
  EXPECT_EQ(band_years.status, 0) << band_years.err;
  EXPECT_EQ(band_years.out,
            run_tool(with_tables({lon, "--variable", "--band", "--paths", "20", "--start", "2027.04"})).out);
  const cli_test::Run band_summary = run_tool(with_tables({band, "--band", "--summary"}));
  EXPECT_EQ(band_summary.status, 0) << band_summary.err;
  EXPECT_NE(band_summary.out.find(",share_over_limit\n"), std::string::npos) << band_summary.out;
  // The refinance's rows are the run's to ask for; the plan's month is the credit's.
  const std::string refinance =
      file("F.json", R"({"format":"loan-plan","version":1,)" + loans +
                         R"(,"refinance":{"month":"2030.04","new_rate":"0.5"},"start":"2027.04"})");
  EXPECT_EQ(run_tool({refinance}).out, run_tool({lon, "--start", "2027.04"}).out);
  std::string refinanced = run_tool({lon, "--refinance", "2031.04", "--new-rate", "0.5", "--start", "2027.04"}).out;
  for (size_t at; (at = refinanced.find(lon)) != std::string::npos;) refinanced.replace(at, lon.size(), refinance);
  EXPECT_EQ(run_tool({refinance, "--refinance", "2031.04"}).out, refinanced);
  // Two JSON plans of different settings in one run are refused.
  const std::string other = file("Q.json", R"({"format":"loan-plan","version":1,)" + loans + R"(,"income":"700"})");
  const cli_test::Run two = run_tool({json, other, "--summary"});
  EXPECT_EQ(two.status, 2);
  EXPECT_EQ(two.err, "loan-schedule: " + other + ": its settings are not those of " + json +
                         "; run the plans apart, or give the settings as options\n");
}

// --convert both ways: a .LON's loans as a JSON plan with the settings given, and back the same
// bytes; a .LON refuses what it cannot hold unless --drop.
TEST_F(JsonOutput, ConvertWritesEitherFormAndNamesWhatALonCannotHold) {
  const std::string out_json = (dir_ / "B.json").string(), out_lon = (dir_ / "B.LON").string();
  const cli_test::Run to_json = run_tool({"--convert", out_json, b_, "--product", "3=variable", "--start", "2027.04"});
  ASSERT_EQ(to_json.status, 0) << to_json.err;
  const std::string text = read(out_json);
  EXPECT_EQ(text,
            "{\n  \"format\": \"loan-plan\",\n  \"version\": 1,\n  \"loans\": [\n"
            "    {\n      \"category\": 4,\n      \"amount\": 1000,\n      \"monthly\": 1000,\n      \"bonus\": 0,\n"
            "      \"term\": 20,\n      \"method\": \"level\",\n      \"step\": \"none\",\n"
            "      \"stages\": [{\"years\": 20, \"rate\": 1.5}]\n    },\n    null,\n"
            "    {\n      \"category\": 4,\n      \"amount\": 500,\n      \"monthly\": 500,\n      \"bonus\": 0,\n"
            "      \"term\": 15,\n      \"method\": \"equal_principal\",\n      \"step\": \"none\",\n"
            "      \"stages\": [{\"years\": 15, \"rate\": 2}],\n      \"product\": \"variable\"\n    }\n  ],\n"
            "  \"start\": \"2027.04\"\n}\n");
  const cli_test::Run refused = run_tool({"--convert", out_lon, out_json});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "loan-schedule: " + out_lon +
                ": a .LON cannot hold loans[2].product, start; nothing written (--drop leaves them out)\n");
  EXPECT_FALSE(std::filesystem::exists(out_lon));
  const cli_test::Run dropped = run_tool({"--convert", out_lon, out_json, "--drop"});
  EXPECT_EQ(dropped.status, 0);
  EXPECT_EQ(dropped.err, "loan-schedule: " + out_lon + ": left out loans[2].product, start\n");
  EXPECT_EQ(read(out_lon), read(b_));
  // A setting of a slot not in use has no loan to go with.
  const cli_test::Run unused = run_tool({"--convert", out_json, b_, "--product", "2=variable"});
  EXPECT_EQ(unused.status, 2);
  EXPECT_EQ(unused.err,
            "loan-schedule: " + out_json +
                ": the plan has no place for loans[1].product (a setting of a slot not in use); nothing written\n");
  // A setting's value is checked as the option's.
  const cli_test::Run bad = run_tool({"--convert", out_json, b_, "--start", "2027.13"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--start"), std::string::npos) << bad.err;
}

}  // namespace
