// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule's rate scenarios and band: each scenario's rows against the rate changes it
// stands for, the band against the plain schedule, its seeds, percentiles and paths, its refusals.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "cli/loan_schedule.h"
#include "engine/plan_summary.h"
#include "plan/lender_table.h"
#include "plan/plan.h"
#include "plan/plan_format.h"
#include "plan/rate_history.h"
#include "session/values.h"
#include "support/plan_fixture.h"
#include "tool_fixture.h"

namespace {

using calc_test::Loan;

std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

using cli_test::lines_of;

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, ',');) out.push_back(f);
  return out;
}

// The lines with their first field dropped (the scenario column, or the plan column; in CSV quotes or not).
std::vector<std::string> without_first(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    const size_t end = line.rfind('"', 0) == 0 ? line.find('"', 1) + 1 : 0;
    out.push_back(line.substr(line.find(',', end) + 1));
  }
  return out;
}

class Band : public cli_test::ToolTest {
 protected:
  // A plan of the loans given, slot by slot from slot 1, as a file.
  std::string plan_of(const std::string& name, std::initializer_list<Loan> loans) {
    plan::reset();
    int16_t slot = 0;
    for (const Loan& l : loans) {
      calc_test::put(slot, l);
      plan::iexist[slot++] = 1;
    }
    return file(name, plan::write_plan());
  }
  // The shipped band model without volatility: every path is flat.
  std::string flat_model() {
    std::string text = read(LOAN_SOURCE_DIR "/data/band_model.csv");
    text = std::regex_replace(text, std::regex("\n(move|move_slope),[0-9.]+,"), "\n$1,0,");
    return file("flat_model.csv", text);
  }

  using Run = cli_test::Run;
  // In the test's process, the shipped history and model given as files (the installed ones lie
  // beside the program, not beside the test).
  static Run run(std::vector<std::string> args) {
    const auto has = [&args](const char* name) { return std::find(args.begin(), args.end(), name) != args.end(); };
    if ((has("--band") || has("--scenario")) && !has("--rate-history")) {
      args.insert(args.end(), {"--rate-history", LOAN_SOURCE_DIR "/data/rate_history.csv"});
    }
    if (has("--band") && !has("--band-model")) {
      args.insert(args.end(), {"--band-model", LOAN_SOURCE_DIR "/data/band_model.csv"});
    }
    if (has("--tax-credit") && !has("--credit-table")) {
      args.insert(args.end(), {"--credit-table", LOAN_SOURCE_DIR "/data/tax_credit.csv"});
    }
    return cli_test::run_tool(args);
  }
  // loan-schedule as a process, which reads the tables installed beside it; its standard output.
  static std::string process(const std::vector<std::string>& args) {
    std::string command = LOAN_SCHEDULE_EXE;
    for (const std::string& arg : args) command += " '" + arg + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (pipe == nullptr) return "";
    std::string out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 0) << command;
    return out;
  }
  static std::vector<std::string> rows(const std::vector<std::string>& args) {
    const Run r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return lines_of(r.out);
  }
};

Loan level(int16_t term, double man, double rate) {
  return Loan{.method = 1, .term = term, .monthly = man, .len = {term}, .rate = {rate}};
}

// The shipped history's base rate, month by month from `first` over `months` months (the last holding).
std::vector<int64_t> history_months(const char* first, int months) {
  const plan::RateHistoryRead h =
      plan::parse_rate_history(read(LOAN_SOURCE_DIR "/data/rate_history.csv"), "rate_history.csv");
  EXPECT_EQ(h.error, "");
  const auto range = plan::series_months(h.history, plan::RateSeries::base);
  const plan::MonthlyRates all =
      plan::monthly_rates(h.history, plan::RateSeries::base, *plan::month_number(first), range->last);
  std::vector<int64_t> out;
  for (const plan::MonthRate& m : all.months) out.push_back(m.rate);
  out.resize(static_cast<size_t>(months), out.back());
  return out;
}

// The --rate-change options of a rate path given month by month from the first.
std::vector<std::string> rate_changes(const std::vector<int64_t>& path) {
  std::vector<std::string> args;
  for (size_t m = 1; m < path.size(); ++m) {
    if (path[m] == path[m - 1]) continue;
    args.push_back("--rate-change");
    args.push_back(std::to_string(m / 12 + 1) + "." + std::to_string(m % 12 + 1) + "=" +
                   session::decimal_text(path[m], 6));
  }
  return args;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Without a move the rows are the plain --variable rows, each led by the scenario's name.
TEST_F(Band, FlatScenarioRowsAreThePlainVariableRowsLedByTheScenarioColumn) {
  const std::string a = plan_of(
      "A.LON", {Loan{.method = 1, .term = 30, .monthly = 2500, .bonus = 500, .len = {5, 25}, .rate = {0.8, 1.6}}});
  for (const std::vector<std::string>& extra :
       std::vector<std::vector<std::string>>{{}, {"--monthly", "6"}, {"--prepay", "3.4=200万"}}) {
    const std::vector<std::string> plain = rows(joined({a, "--variable"}, extra));
    const std::vector<std::string> flat = rows(joined({a, "--variable", "--scenario", "flat"}, extra));
    ASSERT_EQ(flat.size(), plain.size());
    EXPECT_EQ(flat[0], "scenario," + plain[0]);
    for (size_t n = 1; n < plain.size(); ++n) EXPECT_EQ(flat[n], "flat," + plain[n]);
  }
  const std::vector<std::string> summary = rows({a, "--variable", "--summary", "--scenario", "flat"});
  const std::vector<std::string> plain = rows({a, "--variable", "--summary"});
  ASSERT_EQ(summary.size(), plain.size());
  EXPECT_EQ(summary[0], "plan,scenario," + plain[0].substr(5));
  for (size_t n = 1; n < plain.size(); ++n) EXPECT_EQ(summary[n], a + ",flat," + plain[n].substr(a.size() + 1));
}

TEST_F(Band, EachScenarioGivesItsRowsInTurnWithinEachPlan) {
  const std::string a = plan_of("A.LON", {level(10, 1000, 1)});
  const std::string b = plan_of("B.LON", {level(12, 800, 2)});
  const std::vector<std::string> r =
      rows({a, b, "--variable", "--scenario", "flat", "--scenario", "steps:+0.5/2y,to=2", "--summary"});
  ASSERT_EQ(r.size(), 1u + 2 * 2 * 2);
  const std::string steps = "\"steps:+0.5/2y,to=2\"";
  const std::vector<std::string> leads = {
      a + ",flat,1,", a + ",flat,all,", a + "," + steps + ",1,", a + "," + steps + ",all,",
      b + ",flat,1,", b + ",flat,all,", b + "," + steps + ",1,", b + "," + steps + ",all,"};
  for (size_t n = 0; n < leads.size(); ++n) EXPECT_EQ(r[n + 1].rfind(leads[n], 0), 0u) << r[n + 1];
}

// A history replay of a window is the run of --rate-change options of the same months.
TEST_F(Band, AHistoryReplayIsTheRateChangesOfItsMonths) {
  const std::string a = plan_of("A.LON", {level(35, 3000, 6)});
  struct Case {
    const char* scenario;
    const char* first;  // the window's first month
  };
  for (const Case c : {Case{"history:1989.12", "1989.12"}, {"history", "1986.12"}, {"history:2020.01", "2020.01"}}) {
    std::vector<int64_t> path = history_months(c.first, 420);
    const int64_t first = path.front();
    for (int64_t& m : path) m = std::max<int64_t>(6'000'000 + m - first, 0);
    const std::vector<std::string> replay = rows({a, "--variable", "--scenario", c.scenario});
    const std::vector<std::string> changed = rows(joined({a, "--variable"}, rate_changes(path)));
    EXPECT_EQ(without_first(replay), changed) << c.scenario;
  }
}

// steps: from 2027.01 (loan month 10 of a start in 2026.04), +0.5 every 6 months, the policy rate at
// most 1.75: 0.75 in the history's last month, so two rises.
TEST_F(Band, StepsRiseTheRateEveryIntervalFromTheirMonthUpToThePolicyCeiling) {
  const std::string a = plan_of("A.LON", {level(20, 2000, 1.25)});
  const std::vector<std::string> steps =
      rows({a, "--variable", "--start", "2026.4", "--scenario", "steps:+0.5/6m,from=2027.01,to=1.75"});
  const std::vector<std::string> changed =
      rows({a, "--variable", "--start", "2026.4", "--rate-change", "1.10=1.75", "--rate-change", "2.4=2.25"});
  EXPECT_EQ(without_first(steps), changed);
  // By default a rise of 0.25 a year from month 13, without a ceiling.
  std::vector<std::string> yearly;
  for (int y = 2; y <= 20; ++y) {
    yearly.push_back("--rate-change");
    yearly.push_back(std::to_string(y) + ".1=" + session::decimal_text(1'250'000 + (y - 1) * 250'000, 6));
  }
  EXPECT_EQ(without_first(rows({a, "--variable", "--scenario", "steps"})), rows(joined({a, "--variable"}, yearly)));
}

// screening: the rate from instalment 61 on; by default the lender table's highest screening rate.
TEST_F(Band, ScreeningIsItsRateFromTheFirstReview) {
  const std::string a = plan_of("A.LON", {level(35, 3000, 0.6)});
  EXPECT_EQ(without_first(rows({a, "--variable", "--scenario", "screening:4.25"})),
            rows({a, "--variable", "--rate-change", "6.1=4.25"}));
  const plan::LenderTableRead table = plan::parse_lender_table(read(LOAN_SOURCE_DIR "/data/lenders.csv"), "lenders");
  ASSERT_EQ(table.error, "");
  int64_t highest = 0;
  for (const plan::LenderProduct& row : table.table.rows) highest = std::max(highest, row.screening_rate.value_or(0));
  ASSERT_GT(highest, 0);
  EXPECT_EQ(without_first(lines_of(process({a, "--variable", "--scenario", "screening"}))),
            rows({a, "--variable", "--rate-change", "6.1=" + session::decimal_text(highest, 6)}));
}

// steps: the lender's rate follows each rise of the policy rate its row's lag later; a half-year review takes the
// rise on its base dates and lag, no later. A row that gives no lag takes 0 and says so.
TEST_F(Band, StepsReachALendersRateItsLagLater) {
  const std::string a = plan_of("A.LON", {level(35, 3000, 1)});
  const std::string lenders =
      file("lenders.csv",
           "lender,product,index,spread,base_rate,discount,discount_size,review,base_dates,lag_months,unpaid,"
           "screening_rate,burden,cancer50,cancer100,three_major,all_disease,fee,guarantee,status,source,checked,note\n"
           "今月銀行,variable,短プラ,,,,,every,,0,at_end,,,,,,,,,confirmed,https://example.org/a,2027-01-04,\n"
           "三月銀行,variable,短プラ,,,,,every,,3,at_end,,,,,,,,,confirmed,https://example.org/b,2027-01-04,\n"
           "半年銀行,variable,短プラ,,,,,half-year,04-01 "
           "10-01,3,at_end,,,,,,,,,confirmed,https://example.org/c,2027-01-04,\n"
           "不明銀行,variable,短プラ,,,,,every,,,at_end,,,,,,,,,confirmed,https://example.org/d,2027-01-04,\n");
  struct Case {
    const char* lender;
    int first_higher;  // the instalment number of the first instalment above the first one
  };
  for (const Case c : {Case{"今月銀行", 13}, {"三月銀行", 16}, {"半年銀行", 16}, {"不明銀行", 13}}) {
    const std::vector<std::string> lent = {
        a, "--lender", std::string("1=") + c.lender, "--lenders", lenders, "--start", "2026.4", "--scenario", "steps"};
    const int64_t first = std::stoll(fields_of(rows(joined(lent, {"--monthly", "1"}))[1])[6]);
    int higher = 0;
    for (const std::string& line : rows(joined(lent, {"--monthly", "2"}))) {
      const std::vector<std::string> f = fields_of(line);
      if (f[3] == "month" && higher == 0 && std::stoll(f[6]) > first) higher = std::stoi(f[5]);
    }
    EXPECT_EQ(higher, c.first_higher) << c.lender;
  }
  // Lag 3: the rises of the policy rate in month 1 of every year from year 2 are the loan's in month 4.
  std::vector<std::string> lagged;
  for (int y = 2; y <= 35; ++y) {
    lagged.push_back("--rate-change");
    lagged.push_back(std::to_string(y) + ".4=" + session::decimal_text(1'000'000 + (y - 1) * 250'000, 6));
  }
  const std::vector<std::string> three = {a, "--lender", "1=三月銀行", "--lenders", lenders};
  EXPECT_EQ(without_first(rows(joined(three, {"--scenario", "steps"}))), rows(joined(three, lagged)));
  // The row's lag is 0 when it gives none, and the summary says it was taken.
  const std::vector<std::string> unknown = {a, "--lender", "1=不明銀行", "--lenders", lenders, "--summary"};
  EXPECT_EQ(fields_of(rows(joined(unknown, {"--scenario", "steps"}))[1]).back(), "lag=0");
  EXPECT_EQ(rows(unknown)[1].back(), ',') << "without steps nothing is assumed";
}

// The lines of slot `slot` (the first field) and the header.
std::vector<std::string> slot_lines(const std::vector<std::string>& lines, const std::string& slot) {
  std::vector<std::string> out = {lines.front()};
  for (const std::string& line : lines) {
    if (line.rfind(slot + ",", 0) == 0) out.push_back(line);
  }
  return out;
}

// A scenario moves the loans sold at a rate that varies, never a fixed one; a screening rate not
// given is the slot's lender's, or else the highest of the lenders' table.
TEST_F(Band, AScenarioMovesTheLoansSoldVariableAtTheirLendersScreeningRate) {
  const std::string a = plan_of("A.LON", {level(35, 3000, 1.8), level(30, 1000, 0.9)});
  const std::vector<std::string> sold = {a, "--product", "1=fixed", "--product", "2=variable"};
  std::vector<std::string> yearly;
  for (int y = 2; y <= 30; ++y) {
    yearly.push_back("--rate-change");
    yearly.push_back(std::to_string(y) + ".1=" + session::decimal_text(900'000 + (y - 1) * 250'000, 6));
  }
  const std::vector<std::string> steps = without_first(rows(joined(sold, {"--scenario", "steps"})));
  EXPECT_EQ(steps, rows(joined(sold, yearly)));
  EXPECT_EQ(slot_lines(steps, "1"), slot_lines(rows(sold), "1")) << "the fixed loan stays as planned";

  const std::string lenders = LOAN_SOURCE_DIR "/data/lenders.csv";
  const plan::LenderTableRead table = plan::parse_lender_table(read(lenders), "lenders");
  ASSERT_EQ(table.error, "");
  const plan::LenderFind sbi = plan::find_lender(table.table, "住信SBIネット銀行");
  ASSERT_NE(sbi.row, nullptr) << sbi.error;
  ASSERT_TRUE(sbi.row->screening_rate);
  int64_t highest = 0;
  for (const plan::LenderProduct& row : table.table.rows) highest = std::max(highest, row.screening_rate.value_or(0));
  ASSERT_NE(*sbi.row->screening_rate, highest) << "the case tells the two apart";
  const std::vector<std::string> lent = {a,           "--lender", "1=住信SBIネット銀行", "--product", "2=variable",
                                         "--lenders", lenders};
  const std::vector<std::string> screening = without_first(rows(joined(lent, {"--scenario", "screening"})));
  const auto at = [&](int64_t rate) {
    return rows(joined(lent, {"--rate-change", "6.1=" + session::decimal_text(rate, 6)}));
  };
  EXPECT_EQ(slot_lines(screening, "1"), slot_lines(at(*sbi.row->screening_rate), "1")) << "the lender's own";
  EXPECT_EQ(slot_lines(screening, "2"), slot_lines(at(highest), "2")) << "the table's highest";
}

// A band whose model has no volatility is the plain schedule in every percentile: the loans'
// yearly rows added up, the highest month of the monthly rows, the summary's totals.
TEST_F(Band, AFlatBandIsThePlainScheduleInEveryPercentile) {
  // Slot 1 rises from 1 % to 5 % in year 6: the 125 % cap carries unpaid interest.
  const std::string a =
      plan_of("A.LON", {Loan{.method = 1, .term = 35, .monthly = 3000, .bonus = 400, .len = {5, 30}, .rate = {1, 5}},
                        Loan{.method = 2, .term = 20, .monthly = 1000, .len = {20}, .rate = {1.5}}});
  const std::string model = flat_model();
  const std::vector<std::string> band =
      rows({a, "--variable", "--band", "--paths", "7", "--percentiles", "0,50,100", "--band-model", model});
  ASSERT_EQ(band.size(), 1u + 35);
  EXPECT_EQ(band[0],
            "year,highest_monthly_p0,highest_monthly_p50,highest_monthly_p100,payment_p0,payment_p50,payment_p100,"
            "balance_p0,balance_p50,balance_p100,unpaid_interest_p0,unpaid_interest_p50,unpaid_interest_p100");
  // The plain rows: slot,year,payment,principal,interest,balance,cumulative_interest,rate,unpaid_interest.
  std::vector<int64_t> payment(36), balance(36), unpaid(36), highest(36);
  const std::vector<std::string> yearly = rows({a, "--variable"});
  for (const std::string& line : std::span(yearly).subspan(1)) {
    const std::vector<std::string> f = fields_of(line);
    const size_t y = std::stoul(f[1]);
    payment[y] += std::stoll(f[2]);
    balance[y] += std::stoll(f[5]);
    unpaid[y] += std::stoll(f[8]);
  }
  for (int y = 1; y <= 35; ++y) {
    std::vector<int64_t> month(13);
    for (const int slot : {1, 2}) {
      if (y > (slot == 1 ? 35 : 20)) continue;
      const std::vector<std::string> r =
          rows({a, "--variable", "--slot", std::to_string(slot), "--monthly", std::to_string(y)});
      for (const std::string& line : std::span(r).subspan(1)) {
        const std::vector<std::string> f = fields_of(line);
        if (f[2] == "month") month[std::stoul(f[3])] += std::stoll(f[5]);
      }
    }
    highest[static_cast<size_t>(y)] = *std::max_element(month.begin(), month.end());
  }
  for (size_t y = 1; y <= 35; ++y) {
    const std::string expected = std::to_string(y);
    std::string line = expected;
    for (const std::vector<int64_t>* figure : {&highest, &payment, &balance, &unpaid}) {
      for (int k = 0; k < 3; ++k) line += "," + std::to_string((*figure)[y]);
    }
    EXPECT_EQ(band[y], line);
  }
  EXPECT_GT(*std::max_element(unpaid.begin(), unpaid.end()), 0) << "the plan carries unpaid interest";

  const std::vector<std::string> plain = rows({a, "--variable", "--summary"});
  const std::vector<std::string> all = fields_of(plain.back());  // plan,slot,...,total_paid (8),total_interest (9)
  const int64_t peak = *std::max_element(payment.begin(), payment.end());
  const std::vector<std::string> summary = rows({a, "--variable", "--band", "--summary", "--paths", "4", "--band-model",
                                                 model, "--income", "500", "--burden-limit", "25"});
  ASSERT_EQ(summary.size(), 2u);
  EXPECT_EQ(summary[0],
            "plan,total_p10,total_p50,total_p90,total_interest_p10,total_interest_p50,total_interest_p90,"
            "peak_burden_p10,peak_burden_p50,peak_burden_p90,share_unpaid,share_over_limit");
  const std::string burden = engine::burden_pct(peak, 5'000'000);
  EXPECT_EQ(summary[1], a + "," + all[8] + "," + all[8] + "," + all[8] + "," + all[9] + "," + all[9] + "," + all[9] +
                            "," + burden + "," + burden + "," + burden + ",1," + (peak * 4 > 5'000'000 ? "1" : "0"));
}

// Each loan as it is sold: a lender's half-year review placed by --start, and a fixed loan.
TEST_F(Band, AFlatBandOfLoansAsSoldIsTheirPlainSummary) {
  const std::string a = plan_of("A.LON", {level(35, 3000, 0.8), level(35, 2000, 1.9)});
  const std::vector<std::string> sold = {a,           "--lender",  "1=ソニー銀行",
                                         "--product", "2=fixed",   "--start",
                                         "2026.4",    "--lenders", LOAN_SOURCE_DIR "/data/lenders.csv",
                                         "--summary"};
  const std::vector<std::string> all = fields_of(rows(sold).back());
  const std::vector<std::string> band = rows(joined(sold, {"--band", "--paths", "3", "--band-model", flat_model()}));
  ASSERT_EQ(band.size(), 2u);
  EXPECT_EQ(band[1],
            a + "," + all[8] + "," + all[8] + "," + all[8] + "," + all[9] + "," + all[9] + "," + all[9] + ",0");
}

TEST_F(Band, TheSameSeedGivesTheSameBytesTwiceAndInAProcessAnotherSeedOthers) {
  const std::string a = plan_of("A.LON", {level(35, 3000, 0.7), level(25, 1000, 1.2)});
  const std::vector<std::string> args = {a, "--variable", "--band", "--paths", "200", "--seed", "12345"};
  const Run first = run(args), second = run(args);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, second.out);
  const std::string process = Band::process(args);
  EXPECT_EQ(process, first.out);
  std::vector<std::string> other = args;
  other.back() = "12346";
  EXPECT_NE(run(other).out, first.out);
}

// Every row's percentiles run from the smallest up, figure by figure, the summary's too.
TEST_F(Band, PercentilesAreOrderedInEveryRow) {
  const std::string a = plan_of("A.LON", {level(35, 4000, 0.5), level(35, 1000, 1.0)});
  const std::vector<std::string> pcts = {"--percentiles", "0,10,50,90,100"};
  const std::vector<std::string> band = rows(joined({a, "--variable", "--band", "--paths", "300"}, pcts));
  const std::vector<std::string> summary =
      rows(joined({a, "--variable", "--band", "--paths", "300", "--summary", "--income", "800"}, pcts));
  bool spread = false;
  const auto check = [&](const std::string& line, size_t from, size_t groups) {
    const std::vector<std::string> f = fields_of(line);
    ASSERT_GE(f.size(), from + groups * 5) << line;
    for (size_t g = 0; g < groups; ++g) {
      for (size_t k = 1; k < 5; ++k) {
        const size_t at = from + g * 5 + k;
        EXPECT_LE(std::stod(f[at - 1]), std::stod(f[at])) << line;
        spread = spread || f[at - 1] != f[at];
      }
    }
  };
  for (const std::string& line : std::span(band).subspan(1)) check(line, 1, 4);
  check(summary[1], 1, 3);
  EXPECT_TRUE(spread) << "the paths differ";
}

// Path k is the same for every plan of a call: a plan's band is the same whatever comes before it.
TEST_F(Band, APlansBandIsTheSameWithOtherPlansInTheCall) {
  const std::string a = plan_of("A.LON", {level(15, 900, 2.0)});
  const std::string b = plan_of("B.LON", {level(35, 3000, 0.7)});
  const std::vector<std::string> alone = rows({b, "--variable", "--band", "--paths", "100"});
  const std::vector<std::string> both = rows({a, b, "--variable", "--band", "--paths", "100"});
  ASSERT_EQ(both.size(), 1u + 15 + 35);
  EXPECT_EQ(both[0], "plan," + alone[0]);
  for (size_t n = 1; n < alone.size(); ++n) EXPECT_EQ(both[15 + n], b + "," + alone[n]);
}

TEST_F(Band, TwoSeedsAgreeOnTheMedianTotalWithinHalfAPercentAt10000Paths) {
  const std::string a = plan_of("A.LON", {level(35, 3000, 0.7), level(35, 1000, 1.5)});
  std::vector<double> medians;
  for (const char* seed : {"1", "987654321"}) {
    const std::vector<std::string> r =
        rows({a, "--variable", "--band", "--summary", "--paths", "10000", "--seed", seed});
    ASSERT_EQ(r.size(), 2u);
    medians.push_back(std::stod(fields_of(r[1])[2]));  // total_p50
  }
  EXPECT_LT(std::fabs(medians[0] - medians[1]) / medians[0], 0.005) << medians[0] << " " << medians[1];
}

// The credit's inputs as a single plan takes them: a home with a cap, the taxes that take the credit, a small home.
const std::vector<std::vector<std::string>> kCreditInputs = {
    {"--start", "2025.4", "--house", "zeh"},
    {"--start", "2025.4", "--house", "certified", "--income-tax", "150000", "--taxable-income", "3000000"},
    {"--start", "2025.4", "--house", "zeh", "--floor-area", "45", "--confirmed", "2024-10-01", "--total-income", "800"},
};

// A scenario's credit rows are the plan's own on its path, led by the scenario column; its summary's all row
// ends with the total paid less the credit.
TEST_F(Band, AScenarioGivesTheCreditOfItsPathAndTheTotalNetOfIt) {
  const std::string a = plan_of("A.LON", {level(35, 3000, 0.8), level(30, 1000, 1.5)});
  std::vector<std::string> yearly;
  for (int y = 2; y <= 30; ++y) {
    yearly.push_back("--rate-change");
    yearly.push_back(std::to_string(y) + ".1=" + session::decimal_text(800'000 + (y - 1) * 250'000, 6));
  }
  const std::vector<std::string> sold = {a, "--product", "1=variable", "--product", "2=fixed", "--tax-credit"};
  for (const std::vector<std::string>& inputs : kCreditInputs) {
    const std::vector<std::string> base = joined(sold, inputs);
    const std::vector<std::string> plain = rows(base);
    const std::vector<std::string> flat = rows(joined(base, {"--scenario", "flat"}));
    ASSERT_EQ(flat.size(), plain.size());
    EXPECT_EQ(flat[0], "plan,scenario," + plain[0].substr(5));
    for (size_t n = 1; n < plain.size(); ++n) EXPECT_EQ(flat[n], a + ",flat," + plain[n].substr(a.size() + 1));
    // Slot 1 rises by the steps, slot 2 stays fixed: the credit follows the balances of the path.
    const std::vector<std::string> steps = rows(joined(base, {"--scenario", "steps"}));
    const std::vector<std::string> moved = rows(joined(base, yearly));
    ASSERT_EQ(steps.size(), moved.size());
    for (size_t n = 1; n < moved.size(); ++n) EXPECT_EQ(steps[n], a + ",steps," + moved[n].substr(a.size() + 1));
    EXPECT_NE(moved, plain) << "the steps move the balances";

    const std::vector<std::string> summary = rows(joined(base, {"--summary", "--scenario", "steps"}));
    const std::vector<std::string> head = fields_of(summary[0]), all = fields_of(summary.back());
    ASSERT_EQ(head.back(), "net_of_credit");
    const auto at = [&](const char* name) {
      return all[static_cast<size_t>(std::find(head.begin(), head.end(), name) - head.begin())];
    };
    EXPECT_EQ(std::stoll(at("net_of_credit")), std::stoll(at("total_paid")) - std::stoll(at("tax_credit_total")));
    EXPECT_GT(std::stoll(at("tax_credit_total")), 0);
    EXPECT_EQ(fields_of(summary[1]).back(), "") << "a slot row has no credit of its own";
  }
}

// A flat band's net of credit is the plain run's total paid less its credit, whatever the credit's inputs; a band
// with volatility spreads it, each path's below its total.
TEST_F(Band, AFlatBandsTotalNetOfCreditIsThePlainTotalLessThePlainCredit) {
  const std::string a = plan_of("A.LON", {level(35, 3000, 0.8), level(30, 1000, 1.5)});
  const std::vector<std::string> sold = {a,         "--product", "1=variable",  "--product",
                                         "2=fixed", "--summary", "--tax-credit"};
  for (const std::vector<std::string>& inputs : kCreditInputs) {
    const std::vector<std::string> plain = rows(joined(sold, inputs));
    const std::vector<std::string> head = fields_of(plain[0]), all = fields_of(plain.back());
    ASSERT_EQ(head.back(), "tax_credit_total");
    const int64_t credit = std::stoll(all.back());
    ASSERT_GT(credit, 0);
    const std::string total = all[8], net = std::to_string(std::stoll(total) - credit);
    const std::vector<std::string> band =
        rows(joined(joined(sold, inputs), {"--band", "--paths", "5", "--band-model", flat_model()}));
    ASSERT_EQ(band.size(), 2u);
    EXPECT_EQ(band[0],
              "plan,total_p10,total_p50,total_p90,total_interest_p10,total_interest_p50,total_interest_p90,"
              "net_of_credit_p10,net_of_credit_p50,net_of_credit_p90,share_unpaid");
    const std::vector<std::string> f = fields_of(band[1]);
    ASSERT_EQ(f.size(), 11u);
    EXPECT_EQ(f[1], total);
    for (const size_t k : {7u, 8u, 9u}) EXPECT_EQ(f[k], net) << band[1];

    const std::vector<std::string> busy =
        rows(joined(joined(sold, inputs), {"--band", "--paths", "300", "--percentiles", "0,50,100"}));
    const std::vector<std::string> g = fields_of(busy[1]);
    EXPECT_LT(std::stoll(g[7]), std::stoll(g[9])) << "the paths' credits and totals differ";
    EXPECT_LT(std::stoll(g[9]), std::stoll(g[3])) << "every path's credit is above 0";
  }
}

// A flat band's months of a year are the plain monthly rows of its loans added up: the instalments of the month
// (June's and December's bonus with them), the balance and the unpaid interest after them.
TEST_F(Band, AFlatBandsMonthsAreThePlainMonthlyRowsAddedUp) {
  const std::string a =
      plan_of("A.LON", {Loan{.method = 1, .term = 35, .monthly = 3000, .bonus = 400, .len = {5, 30}, .rate = {1, 5}},
                        Loan{.method = 2, .term = 20, .monthly = 1000, .len = {20}, .rate = {1.5}}});
  const int year = 7;
  const std::vector<std::string> band = rows({a, "--variable", "--band", "--monthly", std::to_string(year), "--paths",
                                              "3", "--percentiles", "0,100", "--band-model", flat_model()});
  ASSERT_EQ(band.size(), 13u);
  EXPECT_EQ(band[0],
            "year,month,payment_p0,payment_p100,balance_p0,balance_p100,unpaid_interest_p0,unpaid_interest_p100");
  // The plain rows: slot,year,part,index,number,payment,principal,interest,balance,cumulative_interest,rate,
  // unpaid_interest. Month m's balance: the year before's less the principal paid since.
  struct Paid {
    int64_t payment = 0, principal = 0, unpaid = 0;
  };
  std::vector<int64_t> payment(13), balance(13), unpaid(13);
  for (const int slot : {1, 2}) {
    std::vector<Paid> month(13), bonus(3);
    int64_t left = 0, unpaid_before = 0;  // at the end of the year before: the balance, the bonus part's unpaid
    for (const int y : {year - 1, year}) {
      const std::vector<std::string> r =
          rows({a, "--variable", "--slot", std::to_string(slot), "--monthly", std::to_string(y)});
      for (const std::string& line : std::span(r).subspan(1)) {
        const std::vector<std::string> f = fields_of(line);
        if (y < year) {
          if (f[2] == "year") left = std::stoll(f[8]);
          if (f[2] == "bonus" && f[3] == "2") unpaid_before = std::stoll(f[11]);
          continue;
        }
        if (f[2] == "year") continue;
        Paid& p = (f[2] == "month" ? month : bonus)[std::stoul(f[3])];
        p = {std::stoll(f[5]), std::stoll(f[6]), std::stoll(f[11])};
      }
    }
    for (size_t m = 1; m <= 12; ++m) {
      const size_t b = m / 6;  // the bonus instalments paid by the month's end
      left -= month[m].principal + (m % 6 == 0 ? bonus[b].principal : 0);
      payment[m] += month[m].payment + (m % 6 == 0 ? bonus[b].payment : 0);
      balance[m] += left;
      unpaid[m] += month[m].unpaid + (b == 0 ? unpaid_before : bonus[b].unpaid);
    }
  }
  for (size_t m = 1; m <= 12; ++m) {
    std::string line = std::to_string(year) + "," + std::to_string(m);
    for (const std::vector<int64_t>* figure : {&payment, &balance, &unpaid}) {
      for (int k = 0; k < 2; ++k) line += "," + std::to_string((*figure)[m]);
    }
    EXPECT_EQ(band[m], line);
  }
  EXPECT_GT(*std::max_element(unpaid.begin(), unpaid.end()), 0) << "the plan carries unpaid interest";
  EXPECT_GT(payment[6], payment[5]) << "June pays the bonus instalment";
}

TEST_F(Band, BadInputIsRefusedNamingTheOptionWithNothingWritten) {
  const std::string a = plan_of("A.LON", {level(35, 3000, 1)});
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{a, "--variable", "--band", "--percentiles", "10,101"},
       "--percentiles takes whole numbers from 0 to 100 separated by commas, not '10,101' (101 is not 0 to 100)"},
      {{a, "--variable", "--band", "--percentiles", "-1"}, "--percentiles takes whole numbers from 0 to 100"},
      {{a, "--variable", "--band", "--percentiles", "50,50"}, "(50 twice)"},
      {{a, "--variable", "--band", "--percentiles", "12.5"}, "--percentiles takes whole numbers"},
      {{a, "--variable", "--band", "--paths", "0"}, "--paths takes a number of paths from 1 to 100000, not '0'"},
      {{a, "--variable", "--band", "--paths", "100001"}, "--paths takes a number of paths from 1 to 100000"},
      {{a, "--variable", "--band", "--seed", "-1"}, "--seed takes a whole number from 0 to 18446744073709551615"},
      {{a, "--variable", "--band", "--seed", "18446744073709551616"}, "--seed takes a whole number"},
      {{a, "--variable", "--scenario", "history:1975.01"},
       "--scenario history:1975.01: the base rate history runs from 1976.12 to 2026.02, not from 1975.01"},
      {{a, "--variable", "--scenario", "history:2027.01"}, "runs from 1976.12 to 2026.02, not from 2027.01"},
      {{a, "--variable", "--scenario", "history:1990"}, "--scenario history:1990: start '1990' is not a month"},
      {{a, "--variable", "--scenario", "rising"}, "--scenario rising: no such scenario: flat, steps"},
      {{a, "--variable", "--scenario", "flat:1"}, "--scenario flat:1: no such scenario"},
      {{a, "--variable", "--scenario", "steps:+0.25/1w"}, "--scenario steps:+0.25/1w: interval '1w' is not N y"},
      {{a, "--variable", "--scenario", "steps:+0/1y"}, "a rise of 0 is no rise"},
      {{a, "--variable", "--scenario", "steps:0.25/1y"}, "'0.25/1y' is not +PCT/Ny (first), from=YYYY.MM or to=PCT"},
      {{a, "--variable", "--scenario", "steps:to=1,to=2"},
       "'to=2' is not +PCT/Ny (first), from=YYYY.MM or to=PCT, each once"},
      {{a, "--variable", "--scenario", "steps:from=2027.01"},
       "--scenario steps:from=2027.01: from needs --start (the month of the first instalment)"},
      {{a, "--variable", "--start", "2027.4", "--scenario", "steps:from=2027.01"},
       "from 2027.01 is before the first instalment (--start 2027.04)"},
      {{a, "--variable", "--scenario", "screening:100"}, "--scenario screening:100: rate"},
      {{a, "--variable", "--scenario", "flat", "--scenario", "flat"}, "--scenario flat is given twice"},
      {{a, "--scenario", "flat"}, "--scenario is used only with --variable"},
      {{a, "--band"}, "--band is used only with --variable"},
      {{a, "--variable", "--band", "--scenario", "flat"}, "--scenario and --band cannot be used together"},
      {{a, "--variable", "--band", "--tax-credit", "--start", "2025.4"},
       "--band with --tax-credit needs --summary: the band gives the credit as net_of_credit_pNN"},
      {{a, "--variable", "--band", "--monthly", "3", "--summary"}, "--summary and --monthly cannot be used together"},
      {{a, "--variable", "--band", "--monthly", "36"}, "--monthly takes a year 1 to 35"},
      {{plan_of("S.LON", {level(8, 1000, 1)}), "--variable", "--band", "--summary", "--tax-credit", "--start",
        "2025.4"},
       "S.LON: --tax-credit: a term of 8 years is under the credit's 10 years"},
      {{plan_of("T.LON", {level(20, 1000, 1)}), "--variable", "--band", "--monthly", "21"},
       "T.LON: slot 1: year 21 is outside the term of 20 years"},
      {{a, "--variable", "--paths", "10"}, "--paths is used only with --band"},
      {{a, "--variable", "--band", "--summary", "--burden-limit", "30"}, "--burden-limit needs --income"},
      {{a, "--variable", "--band", "--summary", "--income", "500", "--burden-limit", "0"},
       "--burden-limit takes a percentage above 0 and at most 100, not '0'"},
      {{a, "--variable", "--band", "--band-model", (dir_ / "none.csv").string()}, "cannot be read"},
      {{a, "--variable", "--scenario", "history", "--rate-history", (dir_ / "none.csv").string()}, "cannot be read"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += " " + arg;
    const Run r = run(c.args);
    EXPECT_EQ(r.status, 2) << line;
    EXPECT_EQ(r.out, "") << line;
    EXPECT_EQ(r.err.rfind("loan-schedule: ", 0), 0u) << line << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << line << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << line << ": " << r.err;
  }
}

}  // namespace
